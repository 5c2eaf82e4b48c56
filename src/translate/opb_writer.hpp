// The OPB text forms, and the buffered writer that puts the model on its
// output and counts its constraints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/byte_sink.hpp"
#include "io/decimal.hpp"
#include "translate/piece_order.hpp"

// "* #variable= V #constraint= C\n" at out; returns its length.
constexpr std::size_t max_size_line_chars = 64;
std::size_t format_size_line(char* out, std::int64_t variables, std::int64_t constraints);

// The model's output and the number of constraints ended in it.
//
// A writer may also format one piece at a time of a text that several write
// side by side: its buffer then goes out through order, in piece's turn.
// Two threads' writers never share a line of the cache, as each counts its
// constraints as it goes.
constexpr std::size_t cache_line_bytes = 64;
struct alignas(cache_line_bytes) opb_writer {
    byte_sink out;
    std::int64_t constraint_count = 0;
    piece_order* order = nullptr; // null when the writer's text goes out as it comes
    std::int64_t piece = 0;       // the piece being formatted, with an order
    bool holding = false;         // whether piece has the turn
};

// Room that one term, or one end of a constraint, needs at most.
constexpr std::size_t max_term_chars = 96;
static_assert(16 * max_term_chars <= min_sink_buffer_size, "a buffer holds many terms");

void open_writer(opb_writer& w, int fd);
void open_writer(opb_writer& w, std::string* text);
// With an order: waits for the piece's turn, keeps it, and hands the
// buffered text to the order's output.
void hand_on(opb_writer& w);
// With an order: the piece is done; its text goes out, and the turn passes.
void end_piece(opb_writer& w);

// Hands the buffered text on. After a failed write, output is dropped and
// the output's error keeps the first failure.
inline void flush_writer(opb_writer& w) {
    if (w.order)
        hand_on(w);
    else
        flush_sink(w.out);
}
// Flushes and closes the descriptor; false if any write or the close failed.
inline bool close_writer(opb_writer& w) {
    return close_sink(w.out);
}

// A pointer to at least max_term_chars free bytes in the buffer.
inline char* room(opb_writer& w) {
    if (w.out.size - w.out.used < max_term_chars) flush_writer(w);
    return w.out.buffer + w.out.used;
}

inline void put_text(opb_writer& w, const char* text, std::size_t length) {
    std::memcpy(room(w), text, length);
    w.out.used += length;
}

// The text of a term before its index: "+4 x", "+4 ~x", "-4 ~x". A weight
// keeps its own sign; one that is not negative gets a "+". Returns the length.
constexpr std::size_t max_prefix_chars = max_i64_chars + 4;
inline std::size_t format_term_prefix(char* out, std::int64_t coefficient, bool negated) {
    char* p = out;
    if (coefficient >= 0) *p++ = '+';
    p += format_i64(p, coefficient);
    *p++ = ' ';
    if (negated) *p++ = '~';
    *p++ = 'x';
    return static_cast<std::size_t>(p - out);
}
std::size_t term_prefix_length(std::int64_t coefficient, bool negated);

// A term whose prefix is already formatted and whose index is a counter.
// prefix must be readable for prefix_copy_chars bytes: the hot loops copy
// fixed sizes and keep only the bytes that count, which the room check
// allows for.
constexpr std::size_t prefix_copy_chars = 32;
static_assert(max_prefix_chars <= prefix_copy_chars, "a prefix fits its fixed copy");
static_assert(prefix_copy_chars + decimal_counter::copy_chars <= max_term_chars,
              "a term's fixed copies fit the room");

// A run of terms written straight into the buffer. Its position is held in a
// local record, not in the writer, so that the compiler keeps it in a
// register: stores of text through a char pointer could otherwise change the
// writer's fields, which would then be reloaded after every copy.
struct term_run {
    char* pos;
    char* last; // the last position at which a term still fits
};

inline term_run begin_run(opb_writer& w) {
    char* base = w.out.buffer;
    return {base + w.out.used, base + w.out.size - max_term_chars};
}

inline void end_run(opb_writer& w, const term_run& r) {
    w.out.used = static_cast<std::size_t>(r.pos - w.out.buffer);
}

// Makes room for one more term.
inline void run_room(opb_writer& w, term_run& r) {
    if (r.pos > r.last) {
        end_run(w, r);
        flush_writer(w);
        r = begin_run(w);
    }
}

inline void run_term(term_run& r, const char* prefix, std::size_t prefix_length,
                     const decimal_counter& index) {
    std::memcpy(r.pos, prefix, prefix_copy_chars);
    r.pos += prefix_length;
    r.pos += counter_copy(r.pos, index);
}

void write_header(opb_writer& w, std::int64_t variables, std::int64_t constraints);
void begin_objective(opb_writer& w);
void end_objective(opb_writer& w);
// Terms are written in runs: a prefix from format_term_prefix, formatted in
// place or once for many uses (run_term), then the index from a counter.

// ">= R;\n"; counts one constraint.
void end_constraint(opb_writer& w, __int128 rhs);
// The same text formatted once, for ends written many times over, and put
// within a run of terms. It is put with one copy of max_end_chars bytes, so
// text must be that large.
constexpr std::size_t max_end_chars = 48;
static_assert(max_i128_chars + 5 <= max_end_chars, "the longest end fits");
static_assert(max_end_chars <= max_term_chars, "an end's fixed copy fits the room");
std::size_t format_constraint_end(char* out, __int128 rhs);
inline void run_constraint_end(opb_writer& w, term_run& r, const char* text, std::size_t length) {
    run_room(w, r);
    std::memcpy(r.pos, text, max_end_chars);
    r.pos += length;
    ++w.constraint_count;
}
