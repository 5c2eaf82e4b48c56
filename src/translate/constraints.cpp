#include "translate/constraints.hpp"

#include <algorithm>
#include <memory>

#include "io/cores.hpp"
#include "io/large_memory.hpp"

namespace {

// The term prefixes of one list of weights, formatted once: each is a length
// byte followed by its text, packed one after another in list order, with
// room at the end for a fixed-size copy of the last. Both resources' prefixes
// pass through one buffer, sized for the larger, so that its memory is
// fetched fresh only once.
std::size_t packed_size(const weight_list& weights) {
    std::size_t size = prefix_copy_chars;
    weight_cursor c = first_weight(weights);
    for (std::int64_t k = 0; k < weights.size; ++k)
        size += 1 + term_prefix_length(next_weight(c), true);
    return size;
}

// starts gets where every piece_cells-th prefix starts, from the first.
void pack_prefixes(const weight_list& weights, char* p, std::size_t* starts,
                   std::int64_t piece_cells) {
    char* const first = p;
    std::int64_t until_start = 0; // prefixes before the next start
    weight_cursor c = first_weight(weights);
    starts[0] = 0;
    for (std::int64_t k = 0; k < weights.size; ++k) {
        if (until_start-- == 0) {
            *starts++ = static_cast<std::size_t>(p - first);
            until_start = piece_cells - 1;
        }
        std::size_t length = format_term_prefix(p + 1, next_weight(c), true);
        *p = static_cast<char>(length);
        p += 1 + length;
    }
    std::memset(p, ' ', prefix_copy_chars);
}

// One resource's per-bin constraints: the resource's weights, the demands'
// packed prefixes and their starts (null for a single bin), and the end.
struct resource_family {
    piece_plan plan;
    const instance* inst;
    const weight_list* capacity;
    const weight_list* demand;
    const char* prefixes;
    const std::size_t* prefix_starts;
    const char* small_prefixes; // null unless a single bin's many terms use them
    char end[max_end_chars];
    std::size_t end_length;
};

// The assignment constraints: whether the indices come from counters, and
// the two ends.
struct assignment_family {
    piece_plan plan;
    const instance* inst;
    bool counted;
    char at_least[max_end_chars], at_most[max_end_chars];
    std::size_t at_least_length, at_most_length;
};

// A bin's demand terms from packed prefixes, or formatted as they are
// written, which a single bin's need no memory for.
void write_bin_terms_from_prefixes(opb_writer& w, term_run& run, const char* prefixes,
                                   std::int64_t count, decimal_counter& index) {
    const char* p = prefixes;
    for (std::int64_t k = 0; k < count; ++k) {
        std::size_t length = static_cast<unsigned char>(*p);
        run_room(w, run);
        run_term(run, p + 1, length, index);
        p += 1 + length;
        counter_increment(index);
    }
}

// A demand term "+D ~xI " of weight D and the index counter's variable; with
// small, the prefixes of the small weights (fill_small_prefixes) are copied
// from there.
inline void write_demand_term(opb_writer& w, term_run& run, std::int64_t weight,
                              const decimal_counter& index, const char* small) {
    run_room(w, run);
    if (small && static_cast<std::uint64_t>(weight) < small_prefix_weights) {
        const char* entry = small + small_prefix_entry * static_cast<std::size_t>(weight);
        std::memcpy(run.pos, entry + 1, small_prefix_entry);
        run.pos += static_cast<unsigned char>(entry[0]);
    } else {
        run.pos += format_term_prefix(run.pos, weight, true);
    }
    run.pos += counter_copy(run.pos, index);
}

// The terms of count demands from the cursor on, a block's share at a time,
// which is read straight from its 16-bit values where it is held in them.
// The counter is copied to a record of the function's own, for the reason
// write_single_bin_rows gives.
void write_bin_terms_from_weights(opb_writer& w, term_run& run, weight_cursor c, std::int64_t count,
                                  decimal_counter& counter, const char* small) {
    decimal_counter index = counter;
    while (count > 0) {
        if (c.offset == c.block_end) next_block(c);
        const std::int64_t part = std::min(count, c.block_end - c.offset);
        if (const std::int16_t* values = small_run(c, part)) {
            for (std::int64_t k = 0; k < part; ++k) {
                write_demand_term(w, run, values[k], index, small);
                counter_increment(index);
            }
        } else {
            const weight_block& b = c.list->blocks[c.block];
            for (std::int64_t k = 0; k < part; ++k) {
                write_demand_term(w, run, block_value(b, c.offset + k), index, small);
                counter_increment(index);
            }
        }
        c.offset += part;
        count -= part;
    }
    counter = index;
}

// Entry w of the table at p: the length of the prefix of weight w, then its
// text; the table ends in room for a fixed-size copy of the last entry's.
void fill_small_prefixes(char* p) {
    for (std::size_t w = 0; w < small_prefix_weights; ++w) {
        char* entry = p + small_prefix_entry * w;
        *entry =
            static_cast<char>(format_term_prefix(entry + 1, static_cast<std::int64_t>(w), true));
    }
    std::memset(p + small_prefix_entry * small_prefix_weights, ' ', small_prefix_entry);
}

// "+C xI " with a bin's capacity C and its variable, the counter bin.
void write_capacity_term(opb_writer& w, term_run& run, std::int64_t capacity,
                         decimal_counter& bin) {
    run_room(w, run);
    run.pos += format_term_prefix(run.pos, capacity, false);
    run.pos += counter_copy(run.pos, bin);
    counter_increment(bin);
}

// Bin i's constraint for one resource, a row of m + 1 cells:
//   sum over j of demand[j] ~assign_var(i, j) + capacity[i] bin_var(i) >= total.
// The assignment variables of bin i + 1 follow those of bin i, so one
// counter runs through a piece's rows.
void write_resource_piece(opb_writer& w, const resource_family& job, const piece_span& s) {
    const std::int64_t n = job.inst->bin_count, m = job.inst->item_count;
    const std::int64_t terms = std::max<std::int64_t>(0, std::min(s.cell_end, m) - s.cell_first);
    const bool closes = s.cell_end == m + 1;
    decimal_counter index, bin;
    if (terms > 0)
        counter_set(
            index, static_cast<std::uint64_t>(assign_var(n, m, s.row_first + 1, s.cell_first + 1)));
    if (closes) counter_set(bin, static_cast<std::uint64_t>(bin_var(s.row_first + 1)));
    const char* prefixes =
        job.prefixes && terms > 0
            ? job.prefixes + job.prefix_starts[s.cell_first / job.plan.piece_cells]
            : nullptr;
    term_run run = begin_run(w);
    for (std::int64_t i = s.row_first; i < s.row_end; ++i) {
        if (prefixes)
            write_bin_terms_from_prefixes(w, run, prefixes, terms, index);
        else if (terms > 0)
            write_bin_terms_from_weights(w, run, weight_cursor_at(*job.demand, s.cell_first), terms,
                                         index, job.small_prefixes);
        if (closes) {
            write_capacity_term(w, run, weight_at(*job.capacity, i), bin);
            run_constraint_end(w, run, job.end, job.end_length);
        }
    }
    end_run(w, run);
}

// The prefixes of the terms with coefficient 1, padded for a fixed-size copy.
const char positive_one[prefix_copy_chars] = "+1 x";
const char negative_one[prefix_copy_chars] = "+1 ~x";

// Item j's terms over bins bin_first to bin_end - 1, whose indices
// n + (i-1)m + j step by m.
void write_item_terms_stepped(opb_writer& w, term_run& run, const char* prefix,
                              std::size_t prefix_length, std::int64_t n, std::int64_t m,
                              std::int64_t j, std::int64_t bin_first, std::int64_t bin_end) {
    stepped_decimal index;
    stepped_set(index, static_cast<std::uint64_t>(assign_var(n, m, bin_first, j)),
                static_cast<std::uint64_t>(m));
    for (std::int64_t i = bin_first; i < bin_end; ++i) {
        if (i > bin_first) stepped_advance(index);
        run_room(w, run);
        std::memcpy(run.pos, prefix, prefix_copy_chars);
        run.pos += prefix_length;
        run.pos += stepped_copy(run.pos, index);
    }
}

// The same terms over all bins from one counter per bin, each stepped by one
// from item to item: faster while the counters are few enough to stay in
// cache, and far larger than the instance when the bins are many.
void write_item_terms_counted(opb_writer& w, term_run& run, const char* prefix,
                              std::size_t prefix_length, const std::vector<thread_counter>& index) {
    for (const thread_counter& t : index) {
        run_room(w, run);
        run_term(run, prefix, prefix_length, t.c);
    }
}

// With a single bin, `rows` items' rows "+1 xI >= 1;" and "+1 ~xI >= 0;",
// from the one counter, which steps on past the last. The counter is copied
// to a record of the function's own, whose fields the compiler then keeps in
// registers: text stored through a char pointer could otherwise change them.
void write_single_bin_rows(opb_writer& w, term_run& run, const assignment_family& job,
                           std::int64_t rows, decimal_counter& counter) {
    decimal_counter index = counter;
    for (std::int64_t j = 0; j < rows; ++j) {
        run_room(w, run);
        run_term(run, positive_one, 4, index);
        run_constraint_end(w, run, job.at_least, job.at_least_length);
        run_room(w, run);
        run_term(run, negative_one, 5, index);
        run_constraint_end(w, run, job.at_most, job.at_most_length);
        counter_increment(index);
    }
    counter = index;
}

// Item j's two constraints, a row of 2n + 2 cells: its n terms "+1 x"
// over the bins and ">= 1", then its n terms "+1 ~x" and ">= n-1".
// Counters, when taken, serve pieces of whole rows; they are set at the
// thread's first piece, and after a piece's last row they step on to the
// first row of the thread's next piece, next_row.
void write_assignment_piece(opb_writer& w, const assignment_family& job, const piece_span& s,
                            std::vector<thread_counter>& index, bool first_piece,
                            std::int64_t next_row) {
    const std::int64_t n = job.inst->bin_count, m = job.inst->item_count;
    term_run run = begin_run(w);
    if (job.counted) {
        if (first_piece)
            for (std::int64_t i = 0; i < n; ++i)
                counter_set(index[static_cast<std::size_t>(i)].c,
                            static_cast<std::uint64_t>(assign_var(n, m, i + 1, s.row_first + 1)));
        if (n == 1) {
            write_single_bin_rows(w, run, job, s.row_end - s.row_first, index[0].c);
            if (next_row > s.row_end)
                counter_add(index[0].c, static_cast<std::uint64_t>(next_row - s.row_end));
            end_run(w, run);
            return;
        }
        for (std::int64_t j = s.row_first; j < s.row_end; ++j) {
            write_item_terms_counted(w, run, positive_one, 4, index);
            run_constraint_end(w, run, job.at_least, job.at_least_length);
            write_item_terms_counted(w, run, negative_one, 5, index);
            run_constraint_end(w, run, job.at_most, job.at_most_length);
            const std::int64_t step = j + 1 < s.row_end ? 1 : next_row - j;
            if (step == 1)
                for (thread_counter& t : index) counter_increment(t.c);
            else
                for (thread_counter& t : index) counter_add(t.c, static_cast<std::uint64_t>(step));
        }
    } else {
        const std::int64_t lo = s.cell_first, hi = s.cell_end;
        for (std::int64_t j = s.row_first + 1; j <= s.row_end; ++j) {
            if (lo < n)
                write_item_terms_stepped(w, run, positive_one, 4, n, m, j, lo + 1,
                                         std::min(hi, n) + 1);
            if (lo <= n && n < hi) run_constraint_end(w, run, job.at_least, job.at_least_length);
            const std::int64_t first = std::max(lo, n + 1), end = std::min(hi, 2 * n + 1);
            if (first < end)
                write_item_terms_stepped(w, run, negative_one, 5, n, m, j, first - n, end - n);
            if (hi == 2 * n + 2) run_constraint_end(w, run, job.at_most, job.at_most_length);
        }
    }
    end_run(w, run);
}

// The pieces of each family, for write_family.
void write_piece(opb_writer& w, const resource_family& f, const piece_turn& t,
                 std::vector<thread_counter>&) {
    write_resource_piece(w, f, t.span);
}

void write_piece(opb_writer& w, const assignment_family& f, const piece_turn& t,
                 std::vector<thread_counter>& counters) {
    write_assignment_piece(w, f, t.span, counters, t.first, t.next_row);
}

// One resource's per-bin constraints. The demands' prefixes are packed here
// into memory's buffer when it has one, before any piece is written.
void write_resource_constraints(opb_writer& w, const instance& inst, const weight_list& capacity,
                                const weight_list& demand, model_memory& memory) {
    resource_family job{};
    job.plan = plan_pieces(inst.bin_count, inst.item_count + 1, memory.threads.piece_cells, true);
    job.inst = &inst;
    job.capacity = &capacity;
    job.demand = &demand;
    job.end_length = format_constraint_end(job.end, demand.total);
    if (memory.prefixes) {
        pack_prefixes(demand, memory.prefixes.get(), memory.prefix_starts.data(),
                      memory.threads.piece_cells);
        job.prefixes = memory.prefixes.get();
        job.prefix_starts = memory.prefix_starts.data();
    }
    job.small_prefixes = memory.small_prefixes.get();
    write_family(w, memory.threads, job);
}

// Per resource: sum over i of capacity[i] bin_var(i) >= total.
void write_coverage_constraint(opb_writer& w, const instance& inst, const weight_list& capacity,
                               const weight_list& demand) {
    decimal_counter bin;
    counter_set(bin, static_cast<std::uint64_t>(bin_var(1)));
    term_run run = begin_run(w);
    for (std::int64_t i = 1; i <= inst.bin_count; ++i)
        write_capacity_term(w, run, weight_at(capacity, i - 1), bin);
    end_run(w, run);
    end_constraint(w, demand.total);
}

} // namespace

void prepare_model_with(const instance& inst, model_memory& memory, int threads,
                        std::int64_t piece_cells) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    memory.threads.count = threads > 1 ? max_writer_threads : 1;
    memory.threads.piece_cells = std::max<std::int64_t>(1, piece_cells);
    // The prefixes pay when bins share them. One bin's are formatted as its
    // terms are written, which needs no memory, but for those of the small
    // weights: with many items, those are formatted once, in a table.
    if (n > 1) {
        // Every byte of it is written, so its pages are brought in together.
        const std::size_t bytes = std::max(packed_size(inst.demand1), packed_size(inst.demand2));
        memory.prefixes.reset(static_cast<char*>(allocate_large(bytes)));
        bring_in(memory.prefixes.get(), bytes);
        memory.prefix_starts.resize(static_cast<std::size_t>(m / memory.threads.piece_cells + 1));
    } else if (n == 1 && m >= small_prefix_items) {
        const std::size_t bytes = small_prefix_entry * (small_prefix_weights + 1);
        memory.small_prefixes.reset(static_cast<char*>(allocate_large(bytes)));
        bring_in(memory.small_prefixes.get(), bytes);
        fill_small_prefixes(memory.small_prefixes.get());
    }
    const bool counted = n <= max_counted_bins;
    if (counted) memory.threads.counters.resize(static_cast<std::size_t>(n));
    if (memory.threads.count > 1 && counted)
        memory.threads.helper_counters.resize(static_cast<std::size_t>(n));
}

void prepare_model(const instance& inst, model_memory& memory, opb_writer& w) {
    // A second thread pays for itself on a model of many pieces, unless the
    // model goes to another process: that process then needs the other
    // processor, and a pipe takes text no faster than one thread formats it
    // (two threads made a run through a pipe into cat up to 1.4 times slower).
    const std::int64_t variables = variable_count(inst.bin_count, inst.item_count);
    const bool large = variables >= 4 * default_piece_cells;
    const bool two = large && usable_cores() > 1 && !feeds_a_process(w.out);
    prepare_model_with(inst, memory, two ? max_writer_threads : 1, default_piece_cells);
}

void write_objective(opb_writer& w, const instance& inst) {
    begin_objective(w);
    decimal_counter index;
    counter_set(index, 1);
    term_run run = begin_run(w);
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        run_room(w, run);
        run_term(run, positive_one, 4, index);
        counter_increment(index);
    }
    end_run(w, run);
    end_objective(w);
}

void write_coverage_constraints(opb_writer& w, const instance& inst) {
    write_coverage_constraint(w, inst, inst.capacity1, inst.demand1);
    write_coverage_constraint(w, inst, inst.capacity2, inst.demand2);
}

void write_bin_capacity_constraints(opb_writer& w, const instance& inst, model_memory& memory) {
    write_resource_constraints(w, inst, inst.capacity1, inst.demand1, memory);
    write_resource_constraints(w, inst, inst.capacity2, inst.demand2, memory);
}

void write_assignment_constraints(opb_writer& w, const instance& inst, model_memory& memory) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    assignment_family job{};
    job.counted = static_cast<std::int64_t>(memory.threads.counters.size()) == n;
    // Counters serve whole rows only.
    job.plan = plan_pieces(m, 2 * n + 2, memory.threads.piece_cells, !job.counted);
    job.inst = &inst;
    job.at_least_length = format_constraint_end(job.at_least, 1);
    job.at_most_length = format_constraint_end(job.at_most, n - 1);
    write_family(w, memory.threads, job);
}

void write_model(opb_writer& w, const instance& inst, model_memory& memory, std::int64_t variables,
                 std::int64_t constraints) {
    write_header(w, variables, constraints);
    write_objective(w, inst);
    write_coverage_constraints(w, inst);
    write_bin_capacity_constraints(w, inst, memory);
    write_assignment_constraints(w, inst, memory);
    write_header(w, variables, w.constraint_count);
}
