// The solver's answer read line by line as it streams past, its literals in
// place where they are as expected.
#include "decode/answer.hpp"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

#include "decode/expected_variable.hpp"
#include "io/decimal.hpp"
#include "io/scan.hpp"
#include "io/shown_bytes.hpp"

namespace {

bool is_blank(int c) {
    return c == ' ' || c == '\t';
}

const char* const known_statuses[] = {"OPTIMUM FOUND", "SATISFIABLE", "UNSATISFIABLE", "UNKNOWN",
                                      "UNSUPPORTED"};

// The first bytes of a line or token, as far as a message shows them: one
// more than is shown, so that a longer one gets its "...", and one more for
// a carriage return that may turn out to end the line.
struct shown_text {
    char bytes[max_shown_token_bytes + 2];
    std::size_t length = 0;
};

void keep(shown_text& t, int c) {
    if (t.length < sizeof t.bytes) t.bytes[t.length++] = static_cast<char>(c);
}

struct reader {
    byte_source& src;
    solver_answer& answer;
    std::string& error;
    std::int64_t line; // where the current line starts
    next_variable next;
    bool plain; // every literal read byte by byte, never in place
};

// How a message starts and ends for an answer whose last line ends
// without a line feed where more was to come.
const char cut_short[] = "the answer ends in the middle of a line";
const char cut_short_end[] = ": it may have been cut short";

bool fail(reader& r, const std::string& what) {
    r.error = "line " + std::to_string(r.line) + ": " + what;
    return false;
}

// Whether the line ends here: at the end of input, at a line feed, or at a
// carriage return right before either. The line end is consumed; a carriage
// return that ends nothing is consumed and kept in t.
bool at_line_end(reader& r, shown_text* t) {
    int c = peek_byte(r.src);
    if (c < 0) return true;
    if (c == '\n') {
        skip_byte(r.src);
        return true;
    }
    if (c != '\r') return false;
    skip_byte(r.src);
    c = peek_byte(r.src);
    if (c < 0) return true;
    if (c == '\n') {
        skip_byte(r.src);
        return true;
    }
    if (t) keep(*t, '\r');
    return false;
}

// Completes t with the following bytes, up to what a message shows, a line
// end, or (when at_blank) a blank; a carriage return right before a line end
// is dropped, and with trim, the blanks before it. Reads no further than
// that, so an endless line costs nothing.
std::string finish(reader& r, shown_text& t, bool at_blank, bool trim = false) {
    while (t.length < sizeof t.bytes) {
        int c = peek_byte(r.src);
        if (c < 0 || c == '\n') {
            if (t.length > 0 && t.bytes[t.length - 1] == '\r') --t.length;
            while (trim && t.length > 0 && is_blank(t.bytes[t.length - 1])) --t.length;
            break;
        }
        if (at_blank && is_blank(c)) break;
        keep(t, c);
        skip_byte(r.src);
    }
    return quoted_excerpt(std::string(t.bytes, t.length));
}

const char no_kind[] = "expected a line of kind c, s, o or v, found ";

bool fail_line(reader& r, shown_text& line) {
    return fail(r, no_kind + finish(r, line, false));
}

void skip_line(byte_source& src) {
    for (;;) {
        if (src.pos == src.end && !refill(src)) return;
        const void* feed = std::memchr(src.pos, '\n', static_cast<std::size_t>(src.end - src.pos));
        if (feed) {
            src.pos = static_cast<const unsigned char*>(feed) + 1;
            ++src.line;
            return;
        }
        src.pos = src.end;
    }
}

// The longest colour sequence that a line of a known kind is read through.
constexpr std::size_t max_colour_bytes = 32;

// The length of the colour sequence (ESC "[", digits and ";", then "m") that
// starts at the next byte, or 0 when none does. A coloured log wraps its
// lines, or their kinds, in such sequences, which a terminal does not show.
std::size_t colour_at(byte_source& src) {
    if (peek_byte(src) != 0x1b) return 0;
    source_ahead(src, max_colour_bytes); // as many as there are
    const unsigned char* const p = src.pos;
    const std::size_t left = std::min(static_cast<std::size_t>(src.end - p), max_colour_bytes);
    if (left < 3 || p[1] != '[') return 0;
    for (std::size_t k = 2; k < left; ++k) {
        if (p[k] == 'm') return k + 1;
        if (!is_digit(p[k]) && p[k] != ';') return 0;
    }
    return 0;
}

// Blanks and colour sequences, which stand between the tokens of a line.
void skip_gaps(byte_source& src) {
    for (int c = peek_byte(src);; c = peek_byte(src)) {
        if (is_blank(c)) {
            skip_byte(src);
        } else if (const std::size_t n = c == 0x1b ? colour_at(src) : 0; n > 0) {
            src.pos += n; // no line feed in it
        } else {
            return;
        }
    }
}

// Whether the next byte ends a token: the end of input, a blank, a line end
// or a colour sequence.
bool ends_token(byte_source& src, int c) {
    return c < 0 || is_blank(c) || c == '\n' || c == '\r' || (c == 0x1b && colour_at(src) > 0);
}

// The words after "s ", blanks around them dropped; a carriage return that
// does not end the line belongs to them.
bool read_status(reader& r) {
    skip_gaps(r.src);
    std::string status, blanks; // blanks held back until a word follows them
    bool cut = false;
    auto add = [&](const std::string& text) {
        for (char c : text) {
            if (status.size() < max_status_bytes)
                status += c;
            else
                cut = true;
        }
    };
    for (;;) {
        shown_text held;
        if (at_line_end(r, &held)) break;
        int c = '\r';
        if (held.length == 0) {
            if (const std::size_t n = colour_at(r.src); n > 0) {
                r.src.pos += n; // shown as nothing, within the words or around them
                continue;
            }
            c = peek_byte(r.src);
            skip_byte(r.src);
        }
        if (is_blank(c)) {
            if (blanks.size() < max_status_bytes) blanks += static_cast<char>(c);
            continue;
        }
        add(blanks);
        blanks.clear();
        add(std::string(1, static_cast<char>(c)));
        // No known status is that long: the rest of the line is not read.
        if (cut) return fail(r, "unknown status " + quoted_excerpt("s " + status + "..."));
    }
    if (status.empty()) return fail(r, "expected a status after 's'");
    solver_answer& a = r.answer;
    const std::string shown = quoted_excerpt("s " + status);
    if (a.status_line != 0) {
        if (status == a.status) return true;
        return fail(r, "status " + shown + " differs from " + quoted_excerpt("s " + a.status) +
                           " on line " + std::to_string(a.status_line));
    }
    bool known = false;
    for (const char* s : known_statuses) known = known || status == s;
    if (!known) return fail(r, "unknown status " + shown);
    a.status = status;
    a.status_line = r.line;
    return true;
}

bool read_objective(reader& r) {
    skip_gaps(r.src);
    shown_text rest;
    bool negative = false, digits = false, bad = false;
    int c = peek_byte(r.src);
    if (c == '-' || c == '+') {
        negative = c == '-';
        keep(rest, c);
        skip_byte(r.src);
    }
    decimal_reading number = start_decimal(negative);
    for (c = peek_byte(r.src); is_digit(c); c = peek_byte(r.src)) {
        if (!take_digit(number, c)) {
            bad = true; // out of range: the rest is not read
            break;
        }
        digits = true;
        keep(rest, c);
        skip_byte(r.src);
    }
    // Blanks may follow, and nothing else; the message shows the rest of
    // the line without them.
    for (c = peek_byte(r.src); is_blank(c) || c == 0x1b; c = peek_byte(r.src)) {
        if (c == 0x1b) {
            const std::size_t n = colour_at(r.src);
            if (n == 0) break;
            r.src.pos += n;
            continue;
        }
        keep(rest, c);
        skip_byte(r.src);
    }
    if (bad) {
        // The digits that do not fit, up to what a message shows.
        while (rest.length < sizeof rest.bytes && is_digit(c = peek_byte(r.src))) {
            keep(rest, c);
            skip_byte(r.src);
        }
        return fail(r, "the objective value is out of range, found " + finish(r, rest, true));
    }
    if (!at_line_end(r, &rest) || !digits)
        return fail(r,
                    "expected an objective value after 'o', found " + finish(r, rest, false, true));
    r.answer.objective = decimal_value(number, negative);
    r.answer.has_objective = true;
    return true;
}

// A literal out of range: listed while there is room, always counted.
void add_range_fault(solver_answer& a, std::int64_t line, std::uint64_t variable,
                     const std::string* digits) {
    if (a.range_fault_count < static_cast<std::int64_t>(listed_range_faults)) {
        range_fault& f = a.range_faults[a.range_fault_count];
        f.line = line;
        f.variable = digits ? *digits : std::to_string(variable);
    }
    ++a.range_fault_count;
    if (digits)
        a.beyond_64_bits = true;
    else if (variable > a.highest_out_of_range)
        a.highest_out_of_range = variable;
}

// The bits of one word of the values, gathered in a register while the
// literals stay within it, as they do where the variables come in order, and
// then put in the word together.
struct word_bits {
    std::uint64_t index;
    std::uint64_t bits;
};

inline void put_bits(std::uint64_t* words, const word_bits& held) {
    if (held.bits != 0) words[held.index] |= held.bits;
}

// A literal of the answer's values, words and count, on line: its variable's
// bit, gathered in held, or a range fault.
inline void give_held(solver_answer& a, std::uint64_t* words, std::uint64_t count,
                      std::int64_t line, std::uint64_t variable, bool negative, word_bits& held) {
    if (variable - 1 < count) {
        const std::uint64_t k = variable - 1;
        if (k >> 5 != held.index) {
            put_bits(words, held);
            held = {k >> 5, 0};
        }
        held.bits |= std::uint64_t(negative ? given_false : given_true) << (2 * (k & 31));
    } else {
        add_range_fault(a, line, variable, nullptr);
    }
}

void give(reader& r, std::uint64_t variable, bool negative) {
    given_values& g = r.answer.values;
    word_bits held{0, 0};
    give_held(r.answer, g.words.get(), static_cast<std::uint64_t>(g.count), r.line, variable,
              negative, held);
    put_bits(g.words.get(), held);
}

// One literal, a byte at a time, for whatever the fast path leaves: a token
// across the buffer's end, a long one, or a malformed one. A variable beyond
// 64 bits is well formed, and out of range.
bool read_literal(reader& r) {
    shown_text token;
    bool negative = false;
    int c = peek_byte(r.src);
    if (c == '-') {
        negative = true;
        keep(token, c);
        skip_byte(r.src);
        c = peek_byte(r.src);
    }
    bool ok = c == 'x';
    if (ok) {
        keep(token, c);
        skip_byte(r.src);
    }
    decimal_reading variable = start_decimal(false);
    bool digits = false, beyond = false;
    std::string shown; // the digits without leading zeros, as far as a message shows them
    for (c = peek_byte(r.src); ok && is_digit(c); c = peek_byte(r.src)) {
        if (!beyond && !take_digit(variable, c)) beyond = true;
        if ((!shown.empty() || c != '0') && shown.size() <= max_shown_token_bytes) shown += c;
        digits = true;
        keep(token, c);
        skip_byte(r.src);
    }
    if (ok && digits && ends_token(r.src, c)) {
        bool ends = c != '\r';
        if (!ends) {
            // A carriage return ends the token only where it ends the line.
            skip_byte(r.src);
            keep(token, c);
            c = peek_byte(r.src);
            ends = c < 0 || c == '\n';
        }
        if (ends) {
            if (beyond) {
                if (shown.size() > max_shown_token_bytes)
                    shown.replace(max_shown_token_bytes, std::string::npos, "...");
                add_range_fault(r.answer, r.line, 0, &shown);
            } else {
                give(r, variable.magnitude, negative);
            }
            return true;
        }
    }
    if (c < 0)
        return fail(r, cut_short + std::string(", in the literal ") +
                           quoted_excerpt(std::string(token.bytes, token.length)) + cut_short_end);
    return fail(r, "expected a literal such as x3 or -x3, found " + finish(r, token, true));
}

// Whether the line that starts at p is a "v" line with literals, which the
// fast paths read on in place; the two bytes at p must be readable.
inline bool values_line_at(const unsigned char* p) {
    return p[0] == 'v' && p[1] == ' ';
}

// The fast path's reading of literals in place. Its record owns where the
// reading stands, the position in the buffer and the line, while it runs,
// and hands both back to the source and the reader once, when it stops
// (settle): nothing else moves them meanwhile. It also holds where the
// literals go, the variable expected next, and the bits of one word of the
// values gathered before they are put.
struct in_place {
    solver_answer& answer;
    std::uint64_t* words;
    std::uint64_t count;
    next_variable& next;
    word_bits held;
    const unsigned char* pos; // the next byte to read
    const unsigned char* end; // the buffer's end
    std::int64_t line;        // the "v" line being read
    bool ended;               // the line feed that ends it has been read
};

in_place start_in_place(reader& r, std::uint64_t* words, std::uint64_t count) {
    return {r.answer, words, count, r.next, {0, 0}, r.src.pos, r.src.end, r.line, false};
}

// Puts the bits gathered, and moves the source and the reader to where the
// reading stopped: past the line feed that ended the line, or within it.
void settle(in_place& run, reader& r) {
    put_bits(run.words, run.held);
    r.src.pos = run.pos;
    r.src.line = run.line + (run.ended ? 1 : 0);
    r.line = run.line;
}

// The line feed at feed ends the line; when a "v" line follows, as it
// usually does, the reading goes on past its "v" (the byte after it must be
// readable). Returns whether it does.
bool pass_line_feed(in_place& run, const unsigned char* feed) {
    if (!values_line_at(feed + 1)) {
        run.pos = feed + 1;
        run.ended = true;
        return false;
    }
    run.pos = feed + 2;
    ++run.line;
    return true;
}

void give_in_place(in_place& run, std::uint64_t variable, bool negative) {
    give_held(run.answer, run.words, run.count, run.line, variable, negative, run.held);
    expect_after(run.next, variable); // which may give the next one more digits
}

// The run of literals from run.pos, a blank or tab before each, that name
// the expected variables in turn, as solvers write them: each "x" or "-x"
// and its digits is compared with the text it is expected to be, where it
// stands, with no search for its end, and must end at a blank, a tab or a
// line feed; a "v" line right after it is read on the same way. Stops at a
// separator: before a literal of any other form, at a separator of any
// other form, at the first one after last, or past a line feed that ends
// the values. Up to 12 bytes past last must be in the buffer.
void read_expected_run(in_place& run, const unsigned char* const last) {
    assert(run.end - last >= 12);
    next_variable& next = run.next;
    const unsigned char* p = run.pos;
    while (p <= last && next.length > 0) {
        if (*p == '\n') {
            if (!pass_line_feed(run, p)) return;
            p = run.pos;
            continue;
        }
        if (!is_blank(*p)) break;
        const bool negative = p[1] == '-';
        const unsigned char* const x = p + 1 + negative;
        const unsigned char* const separator = x + 1 + next.length;
        if (x[0] != 'x' || ((load_le64(x + 1) ^ next.digits) & next.mask) != 0 ||
            !(is_blank(*separator) || *separator == '\n'))
            break;
        give_in_place(run, next.value, negative);
        p = separator;
    }
    run.pos = p;
}

// The literals of the window at run.pos, "x" or "-x" and at most 16 digits
// between blanks, tabs and line feeds, each whole within the window; a
// scan_window and 16 more bytes from there must be in the buffer. The window
// ends at a literal not whole in it, which it moves on to, or at the line
// feed that ends its line, past the "v" of a "v" line after it; false at a
// literal it cannot decide, which it stops at, for read_literal.
bool read_literal_window(in_place& run) {
    const unsigned char* const base = run.pos;
    assert(run.end - base >= scan_window + 16);
    const byte_masks m = scan_masks(base);
    const std::uint64_t separators = m.blank | m.line_feed;
    // No literal holds a line feed, and the line ends at the first one: the
    // first in the window is the one that ends it, if any does.
    const int feed = first_set_from(m.line_feed, 0);
    for (int at = 0;;) {
        const int start = first_set_from(~separators, at);
        if (feed < start) {
            pass_line_feed(run, base + feed);
            return true;
        }
        const int stop = first_set_from(separators, start);
        const unsigned char* literal = base + start;
        if (stop >= scan_window) {
            run.pos = literal;
            return true;
        }
        const bool negative = *literal == '-';
        const int digits = stop - start - 1 - negative;
        const next_variable& next = run.next;
        std::uint64_t variable = next.value;
        const bool expected = digits == next.length && next.length > 0 &&
                              literal[negative] == 'x' &&
                              ((load_le64(literal + negative + 1) ^ next.digits) & next.mask) == 0;
        if (!expected && (literal[negative] != 'x' || digits < 1 || digits > 16 ||
                          !parse_digits_16(literal + negative + 1, digits, variable))) {
            run.pos = literal;
            return false;
        }
        give_in_place(run, variable, negative);
        at = stop;
    }
}

// The common literals of "v" lines, in place: the expected run, then a
// window of bytes at a time, which moves on to the next literal that does
// not fit in what is left of it while the buffer holds a window's room; a
// "v" line right after is read on the same way. Stops past the line feed
// that ends the values, or at what the fast path cannot decide, which
// read_literal reads.
void read_literals_in_place(in_place& run) {
    constexpr std::ptrdiff_t room = scan_window + 16;
    while (!run.ended && run.end - run.pos >= room) {
        read_expected_run(run, run.end - room);
        if (run.ended || run.end - run.pos < room) return;
        const unsigned char* const base = run.pos;
        // At a literal it cannot decide, or one as long as the window.
        if (!read_literal_window(run) || run.pos == base) return;
    }
}

// The literals of a "v" line up to its end. The common literal is read in
// place from the buffer; anything else goes to read_literal.
bool read_values(reader& r) {
    byte_source& src = r.src;
    solver_answer& a = r.answer;
    a.has_values = true;
    given_values& g = a.values;
    if (!g.words && g.count > 0) {
        const std::size_t words = static_cast<std::size_t>((g.count + 31) / 32);
        void* memory = std::calloc(words, sizeof(std::uint64_t)); // fresh pages stay untouched
        if (!memory) throw std::bad_alloc();
        g.words.reset(static_cast<std::uint64_t*>(memory));
    }
    std::uint64_t* const words = g.words.get();
    const std::uint64_t count = static_cast<std::uint64_t>(g.count);
    for (;;) {
        if (!r.plain) {
            in_place run = start_in_place(r, words, count);
            read_literals_in_place(run);
            settle(run, r);
            if (run.ended) return true;
        }
        skip_gaps(src);
        shown_text held;
        if (at_line_end(r, &held)) return true;
        // A carriage return that does not end the line starts a token.
        if (held.length > 0)
            return fail(r, "expected a literal such as x3 or -x3, found " + finish(r, held, true));
        if (!read_literal(r)) return false;
    }
}

// Values and a claim that there are none contradict each other.
bool fail_values_with_no_solution(reader& r) {
    const solver_answer& a = r.answer;
    return fail(r, "values on line " + std::to_string(a.values_line) +
                       " and 's UNSATISFIABLE' on line " + std::to_string(a.status_line) +
                       " contradict each other");
}

// Whether c is a byte that no text log holds: a control byte other than tab,
// carriage return and line feed.
bool is_binary(int c) {
    return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f;
}

// Where a line stands in the colour sequences (ESC "[", digits and ";", then
// "m") that a coloured log holds, which are text like any other.
enum class colour_state { outside, after_escape, inside };

// Whether byte c, in the state that the line's bytes before it leave, is one
// that no text log holds: a control byte other than tab, carriage return and
// line feed, outside a colour sequence. Moves the state on.
bool is_binary_in_line(colour_state& state, int c) {
    switch (state) {
    case colour_state::after_escape:
        state = colour_state::inside;
        return c != '[';
    case colour_state::inside:
        if (c == 'm') state = colour_state::outside;
        return !((c >= '0' && c <= '9') || c == ';' || c == 'm');
    case colour_state::outside:
        break;
    }
    if (c == 0x1b) {
        state = colour_state::after_escape;
        return false;
    }
    return is_binary(c);
}

// Counts a line of no known kind, and keeps the first one's line and first
// `length` bytes of line, as far as a message shows them.
void count_skipped(reader& r, const shown_text& line, std::size_t length) {
    solver_answer& a = r.answer;
    if (a.skipped_lines++ > 0) return;
    a.first_skipped_line = r.line;
    a.first_skipped_cut = length > max_shown_token_bytes;
    a.first_skipped_text.assign(line.bytes, std::min(length, max_shown_token_bytes));
}

// A line of no known kind, whose first bytes are in line: counted, its first
// bytes kept if it is the first one, and skipped to its end. A control byte
// in it shows that the answer is no log at all.
bool skip_foreign_line(reader& r, shown_text& line) {
    byte_source& src = r.src;
    colour_state colour = colour_state::outside;
    for (std::size_t k = 0; k < line.length; ++k)
        if (is_binary_in_line(colour, static_cast<unsigned char>(line.bytes[k])))
            return fail_line(r, line);
    std::int64_t column = static_cast<std::int64_t>(line.length);
    std::int64_t escape_column = 0; // where the colour sequence being read starts
    for (;;) {
        if (src.pos == src.end && !refill(src)) break;
        const unsigned char c = *src.pos;
        if (c == '\n') {
            skip_byte(src);
            break;
        }
        if (c == 0x1b && colour == colour_state::outside) escape_column = column;
        const bool in_sequence = colour != colour_state::outside;
        if (is_binary_in_line(colour, c)) {
            // What is not a colour sequence is shown from its escape.
            const std::int64_t at = in_sequence ? escape_column : column;
            if (at < static_cast<std::int64_t>(max_shown_token_bytes)) return fail_line(r, line);
            std::string shown;
            show_byte(shown, in_sequence ? 0x1b : c);
            return fail(r, no_kind + finish(r, line, false) + ", which holds byte " + shown +
                               " at column " + std::to_string(at + 1));
        }
        keep(line, c);
        ++src.pos;
        ++column;
    }
    std::size_t length = line.length;
    if (length > 0 && line.bytes[length - 1] == '\r' && column == static_cast<std::int64_t>(length))
        --length; // the carriage return that ended the line
    // A colour sequence cut off by the line's end is no colour; the line has
    // been read to its end, and the message shows it alone.
    if (colour != colour_state::outside)
        return fail(r, no_kind + quoted_excerpt(std::string(line.bytes, length)));
    count_skipped(r, line, length);
    return true;
}

// The first "v" line of a solution. A solver that lists every solution it
// finds, each its "v" lines and then its "o" line, ends with its best: only
// the last one's values and faults are kept, and the solutions counted.
void start_solution(reader& r) {
    solver_answer& a = r.answer;
    if (a.solutions > 0) {
        given_values& g = a.values;
        if (g.words)
            std::memset(g.words.get(), 0, static_cast<std::size_t>((g.count + 31) / 32) * 8);
        a.range_fault_count = 0;
        a.highest_out_of_range = 0;
        a.beyond_64_bits = false;
        expect(r.next, 1);
    }
    ++a.solutions;
    a.values_line = r.line;
}

// Where the reading stands between lines.
struct line_state {
    bool no_solution = false;    // the status is UNSATISFIABLE
    bool values_last = false;    // the last line read is a "v" line
    bool solution_starts = true; // the next "v" line starts a solution
};

// Blanks and colour sequences, which may stand before a line's kind, from
// c, the byte the source stands on: kept in line, as far as it shows them.
// The byte after them, or -1 at the end of input.
int skip_line_start(byte_source& src, shown_text& line, int c) {
    for (;; c = peek_byte(src)) {
        if (is_blank(c)) {
            keep(line, c);
            skip_byte(src);
            continue;
        }
        const std::size_t n = c == 0x1b ? colour_at(src) : 0;
        if (n == 0 || line.length + n > max_shown_token_bytes) return c;
        for (std::size_t k = 0; k < n; ++k) keep(line, src.pos[k]);
        src.pos += n;
    }
}

// A line of no known kind whose first byte, kind, is kept in line; alone
// when the line ended after it.
bool skip_unknown_line(reader& r, shown_text& line, int kind, bool alone) {
    if (!alone) return skip_foreign_line(r, line);
    if (is_binary(kind))
        return fail(r, no_kind + quoted_excerpt(std::string(line.bytes, line.length)));
    count_skipped(r, line, line.length);
    return true;
}

// The rest of a line of kind "c", "s", "o" or "v"; alone when the line
// ended after its kind.
bool read_known_line(reader& r, int kind, bool alone, line_state& state) {
    solver_answer& answer = r.answer;
    if (kind == 'c') {
        if (!alone) skip_line(r.src);
        return true;
    }
    if (kind == 's') {
        if (alone) return fail(r, "expected a status after 's'");
        if (!read_status(r)) return false;
        state.no_solution = answer.status == "UNSATISFIABLE";
        if (state.no_solution && answer.has_values) return fail_values_with_no_solution(r);
        return true;
    }
    if (kind == 'o') {
        if (alone) return fail(r, "expected an objective value after 'o', found ''");
        if (!read_objective(r)) return false;
        state.solution_starts = true;
        return true;
    }
    state.values_last = true;
    if (state.solution_starts) start_solution(r);
    state.solution_starts = false;
    if (state.no_solution) {
        answer.has_values = true;
        return fail_values_with_no_solution(r);
    }
    if (alone) {
        answer.has_values = true;
        return true;
    }
    return read_values(r);
}

bool read_lines(reader& r) {
    byte_source& src = r.src;
    line_state state;
    for (;;) {
        // r.line is where the last line read starts, which the in-place
        // reading moves on to the "v" lines it reads on: when the source is
        // still on it, no line feed ended it.
        const bool ended = r.line != src.line;
        r.line = src.line;
        int c = peek_byte(src);
        if (c < 0) {
            if (!ended && state.values_last) r.answer.cut_line = r.line;
            return true;
        }
        state.values_last = false;
        shown_text line;
        // A line of blanks and colour sequences alone is skipped.
        c = skip_line_start(src, line, c);
        if (at_line_end(r, &line)) continue;
        // A carriage return that ends nothing is no blank.
        if (line.length > 0 && line.bytes[line.length - 1] == '\r') {
            if (!skip_foreign_line(r, line)) return false;
            continue;
        }
        keep(line, c);
        skip_byte(src);
        const int kind = c;
        c = peek_byte(src);
        const bool alone = at_line_end(r, &line);
        const bool known = kind == 'c' || kind == 's' || kind == 'o' || kind == 'v';
        // The kind stands alone, or a blank or a colour sequence follows it.
        if (!known || (!alone && !is_blank(c) && !(c == 0x1b && colour_at(src) > 0))) {
            if (!skip_unknown_line(r, line, kind, alone)) return false;
        } else if (!read_known_line(r, kind, alone, state)) {
            return false;
        }
    }
}

} // namespace

bool read_answer(byte_source& src, std::int64_t variables, solver_answer& answer,
                 std::string& error, answer_reading reading) {
    answer.values.count = variables;
    reader r{src, answer, error, 0, {}, reading == answer_reading::plain};
    expect(r.next, 1);
    const bool read = read_lines(r);
    // What a failed read leaves may look malformed; the failure is the cause.
    if (src.read_error != 0) {
        error = std::string("read error: ") + std::strerror(src.read_error);
        return false;
    }
    if (!read) return false;
    // Values that stop in the middle of a line and leave variables without
    // a value: the run that wrote them was most likely stopped.
    const std::int64_t given = given_count(answer.values);
    if (answer.cut_line != 0 && answer.has_values && given < variables) {
        r.line = answer.cut_line;
        return fail(r, std::string(cut_short) + ", with " + std::to_string(variables - given) +
                           " of the model's " + std::to_string(variables) +
                           " variables given no value" + cut_short_end);
    }
    return true;
}

std::int64_t highest_given(const given_values& g) {
    if (!g.words) return 0;
    for (std::int64_t w = (g.count + 31) / 32 - 1; w >= 0; --w)
        if (g.words[w] != 0) return w * 32 + (63 - __builtin_clzll(g.words[w])) / 2 + 1;
    return 0;
}

std::int64_t given_count(const given_values& g) {
    if (!g.words) return 0;
    std::int64_t count = 0;
    for (std::int64_t w = 0; w < (g.count + 31) / 32; ++w)
        count += __builtin_popcountll((g.words[w] | g.words[w] >> 1) & given_true_bits);
    return count;
}
