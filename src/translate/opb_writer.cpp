/*
 * Formats the model's fixed lines into the writer's buffer and sends that buffer out. Without an
 * order, text leaves through the writer's own sink; with one, hand_on delivers it to the shared
 * output, and end_piece must close each piece or the next one waits forever.
 */
#include "translate/opb_writer.hpp"

std::size_t format_size_line(char* out, std::int64_t variables, std::int64_t constraints) {
    static const char variable_label[] = "* #variable= ";
    static const char constraint_label[] = " #constraint= ";
    char* p = out;
    // The sizes leave out the literal's closing zero byte, which must not reach the text.
    std::memcpy(p, variable_label, sizeof variable_label - 1);
    p += sizeof variable_label - 1;
    p += format_i64(p, variables);
    std::memcpy(p, constraint_label, sizeof constraint_label - 1);
    p += sizeof constraint_label - 1;
    p += format_i64(p, constraints);
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

namespace {

void start_writer(opb_writer& w) {
    w.constraint_count = 0;
    w.order = nullptr;
    w.piece = 0;
    w.holding = false;
}

} // namespace

void open_writer(opb_writer& w, int fd) {
    open_sink(w.out, fd);
    start_writer(w);
}

void open_writer(opb_writer& w, std::string* text) {
    open_sink(w.out, text);
    start_writer(w);
}

void hand_on(opb_writer& w) {
    // A piece that overfills its buffer comes here several times; only the first call waits, and
    // the turn is kept until end_piece.
    if (!w.holding) {
        take_turn(*w.order, w.piece);
        w.holding = true;
    }
    deliver(*w.order->out, w.out.buffer, w.out.used);
    w.out.used = 0;
}

void end_piece(opb_writer& w) {
    hand_on(w);
    w.holding = false;
    pass_turn(*w.order);
}

std::size_t term_prefix_length(std::int64_t coefficient, bool negated) {
    // A minus is already in i64_length; 4 negated gives 1 + 1 + 3 = 5, the length of "+4 ~x".
    return (coefficient >= 0) + i64_length(coefficient) + (negated ? 3 : 2);
}

void write_header(opb_writer& w, std::int64_t variables, std::int64_t constraints) {
    w.out.used += format_size_line(room(w), variables, constraints);
}

void begin_objective(opb_writer& w) {
    put_text(w, "min: ", 5);
}

void end_objective(opb_writer& w) {
    put_text(w, ";\n", 2);
}

std::size_t format_constraint_end(char* out, __int128 rhs) {
    char* p = out;
    *p++ = '>';
    *p++ = '=';
    *p++ = ' ';
    p += format_i128(p, rhs);
    *p++ = ';';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

void end_constraint(opb_writer& w, __int128 rhs) {
    w.out.used += format_constraint_end(room(w), rhs);
    ++w.constraint_count;
}
