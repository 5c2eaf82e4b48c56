// How a family of constraints is cut into pieces, and how one or two threads
// write them: the threads, their fallback and the buffer's halves, apart
// from the model's logic. A family is a record with a piece_plan `plan` and
// an overload of write_piece for it, which writes one piece:
//   void write_piece(opb_writer& w, const family& f, const piece_turn& t,
//                    std::vector<thread_counter>& counters);
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "io/decimal.hpp"
#include "translate/opb_writer.hpp"
#include "translate/piece_order.hpp"

// The bulk of the model, the per-bin and the assignment constraints, is cut
// into pieces of about piece_cells terms each, which up to two threads
// format side by side, each into one half of the output buffer, and hand on
// in order.
constexpr std::int64_t default_piece_cells = 16384;
constexpr int max_writer_threads = 2;

// A counter alone in a line of the cache.
struct alignas(cache_line_bytes) thread_counter {
    decimal_counter c;
};

// What the threads that write the pieces hold.
struct writer_threads {
    int count = 1; // 1 or max_writer_threads
    std::int64_t piece_cells = default_piece_cells;
    // The second thread's writer, which formats into half of the caller's
    // buffer.
    opb_writer helper;
    // Index counters, per bin, for each thread: each a line of the cache of
    // its own, so that no two threads' counters share one (a thread's steps
    // would otherwise take the line from the other: that made two threads
    // slower than one on few bins).
    std::vector<thread_counter> counters, helper_counters;
};

// A family seen as rows of cells, a cell being a term or a constraint's end,
// cut into pieces that are written one after another, each by one thread:
// either runs of whole rows, or, for rows longer than a piece, runs of
// piece_cells cells within one row.
struct piece_plan {
    std::int64_t rows, row_cells, piece_cells;
    std::int64_t rows_per_piece; // 0 when pieces cut rows
    std::int64_t pieces_per_row; // when they do
    std::int64_t count;
};

inline piece_plan plan_pieces(std::int64_t rows, std::int64_t row_cells, std::int64_t piece_cells,
                              bool may_cut_rows) {
    assert(row_cells > 0 && piece_cells > 0);
    piece_plan p{rows, row_cells, piece_cells, 0, 0, 0};
    if (may_cut_rows && row_cells > piece_cells) {
        p.pieces_per_row = (row_cells + piece_cells - 1) / piece_cells;
        p.count = rows * p.pieces_per_row;
    } else {
        p.rows_per_piece = std::max<std::int64_t>(1, piece_cells / row_cells);
        p.count = (rows + p.rows_per_piece - 1) / p.rows_per_piece;
    }
    return p;
}

// Rows row_first to row_end - 1, each from cell cell_first to cell_end - 1.
struct piece_span {
    std::int64_t row_first, row_end, cell_first, cell_end;
};

inline piece_span piece_at(const piece_plan& p, std::int64_t k) {
    if (p.rows_per_piece > 0) {
        const std::int64_t first = k * p.rows_per_piece;
        return {first, std::min(p.rows, first + p.rows_per_piece), 0, p.row_cells};
    }
    const std::int64_t row = k / p.pieces_per_row, cell = k % p.pieces_per_row * p.piece_cells;
    return {row, row + 1, cell, std::min(p.row_cells, cell + p.piece_cells)};
}

// Whether the pieces, in order, cover every cell of every row once.
inline bool pieces_cover(const piece_plan& p) {
    std::int64_t row = 0, cell = 0;
    for (std::int64_t k = 0; k < p.count; ++k) {
        const piece_span s = piece_at(p, k);
        if (s.row_first != row || s.cell_first != cell || s.row_end <= s.row_first ||
            s.cell_end <= s.cell_first)
            return false;
        if (s.cell_end == p.row_cells) {
            row = s.row_end;
            cell = 0;
        } else if (s.row_end == s.row_first + 1) {
            cell = s.cell_end;
        } else {
            return false;
        }
    }
    return row == p.rows && cell == 0;
}

// One piece as a thread takes it: which, and where the thread's next piece
// starts (its own last row's end when it has none), for counters that step
// on to it.
struct piece_turn {
    std::int64_t k;
    piece_span span;
    bool first; // the thread's first piece of the family
    std::int64_t next_row;
};

// Thread `thread`'s pieces of a family, of `threads`: every threads-th from
// its own number on. With an order, each goes out in its turn.
template <class family>
void write_pieces(const family& f, int thread, int threads, opb_writer& w,
                  std::vector<thread_counter>& counters) {
    for (std::int64_t k = thread; k < f.plan.count; k += threads) {
        const piece_span s = piece_at(f.plan, k);
        const std::int64_t next = k + threads;
        const std::int64_t next_row =
            next < f.plan.count ? piece_at(f.plan, next).row_first : s.row_end;
        w.piece = k;
        write_piece(w, f, piece_turn{k, s, k == thread, next_row}, counters);
        if (w.order) end_piece(w);
    }
}

// A family's pieces, by two threads where there are two and the family has
// pieces for both, else by the caller's alone. The caller's writer may hold
// text already; it goes out first, with the first piece.
template <class family> void write_family(opb_writer& w, writer_threads& t, const family& f) {
    assert(pieces_cover(f.plan));
    if (t.count == 1 || f.plan.count <= 1) {
        write_pieces(f, 0, 1, w, t.counters);
        return;
    }
    // Each thread formats into one half of the caller's buffer, whose text so
    // far must fit the lower half.
    if (w.out.used > w.out.size / 2) flush_writer(w);
    opb_writer& helper = t.helper;
    lend_half(w.out, helper.out);
    piece_order order;
    order.out = &w.out;
    w.order = &order;
    helper.order = &order;
    helper.constraint_count = 0;
    int threads = max_writer_threads;
    std::thread second;
    try {
        // The second thread reads a copy of the family, far from the first's
        // stack.
        second = std::thread(write_pieces<family>, f, 1, threads, std::ref(helper),
                             std::ref(t.helper_counters));
    } catch (const std::system_error&) {
        threads = 1; // no thread to be had: the caller's writes every piece
    }
    write_pieces(f, 0, threads, w, t.counters);
    if (second.joinable()) second.join();
    take_back(w.out, helper.out);
    w.order = nullptr;
    helper.order = nullptr;
    w.constraint_count += helper.constraint_count;
}
