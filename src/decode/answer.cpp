#include "answer.hpp"

#include <cerrno>
#include <cstring>
#include <new>

#include "token_text.hpp"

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
};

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
    return quoted_token(std::string(t.bytes, t.length));
}

bool fail_line(reader& r, shown_text& line) {
    return fail(r, "expected a line of kind c, s, o or v, found " + finish(r, line, false));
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

void skip_blanks(byte_source& src) {
    for (int c = peek_byte(src); is_blank(c); c = peek_byte(src)) skip_byte(src);
}

// The words after "s ", blanks around them dropped; a carriage return that
// does not end the line belongs to them.
bool read_status(reader& r) {
    skip_blanks(r.src);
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
        if (cut) return fail(r, "unknown status " + quoted_token("s " + status + "..."));
    }
    if (status.empty()) return fail(r, "expected a status after 's'");
    solver_answer& a = r.answer;
    const std::string shown = quoted_token("s " + status);
    if (a.status_line != 0) {
        if (status == a.status) return true;
        return fail(r, "status " + shown + " differs from " + quoted_token("s " + a.status) +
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
    skip_blanks(r.src);
    shown_text rest;
    bool negative = false, digits = false, bad = false;
    std::uint64_t magnitude = 0;
    int c = peek_byte(r.src);
    if (c == '-' || c == '+') {
        negative = c == '-';
        keep(rest, c);
        skip_byte(r.src);
    }
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    for (c = peek_byte(r.src); c >= '0' && c <= '9'; c = peek_byte(r.src)) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10) {
            bad = true; // out of range: the rest is not read
            break;
        }
        magnitude = magnitude * 10 + digit;
        digits = true;
        keep(rest, c);
        skip_byte(r.src);
    }
    // Blanks may follow, and nothing else; the message shows the rest of
    // the line without them.
    for (c = peek_byte(r.src); is_blank(c); c = peek_byte(r.src)) {
        keep(rest, c);
        skip_byte(r.src);
    }
    if (!at_line_end(r, &rest) || !digits || bad)
        return fail(r,
                    "expected an objective value after 'o', found " + finish(r, rest, false, true));
    r.answer.objective =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    r.answer.has_objective = true;
    return true;
}

void add_range_fault(solver_answer& a, std::int64_t line, std::int64_t variable) {
    if (a.range_faults.size() < held_range_faults) {
        a.range_faults.push_back({line, variable});
        return;
    }
    if (!a.spilled_faults) {
        a.spilled_faults = std::tmpfile();
        if (!a.spilled_faults) throw std::bad_alloc();
    }
    const range_fault f{line, variable};
    if (std::fwrite(&f, sizeof f, 1, a.spilled_faults) != 1) throw std::bad_alloc();
    ++a.spilled_count;
}

// A literal of the answer's values, words and count, on line: its variable's
// bit, or a range fault.
inline void give(solver_answer& a, std::uint64_t* words, std::uint64_t count, std::int64_t line,
                 std::uint64_t variable, bool negative) {
    if (variable - 1 < count) {
        const std::uint64_t k = variable - 1;
        words[k >> 5] |= std::uint64_t(negative ? given_false : given_true) << (2 * (k & 31));
    } else {
        add_range_fault(a, line, static_cast<std::int64_t>(variable));
    }
}

void give(reader& r, std::uint64_t variable, bool negative) {
    given_values& g = r.answer.values;
    give(r.answer, g.words.get(), static_cast<std::uint64_t>(g.count), r.line, variable, negative);
}

// One literal, a byte at a time, for whatever the fast path leaves: a token
// across the buffer's end, a long one, or a malformed one.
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
    std::uint64_t variable = 0;
    bool digits = false;
    for (c = peek_byte(r.src); ok && c >= '0' && c <= '9'; c = peek_byte(r.src)) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (variable > (9223372036854775807ull - digit) / 10) ok = false;
        variable = variable * 10 + digit;
        digits = true;
        keep(token, c);
        skip_byte(r.src);
    }
    if (ok && digits && (c < 0 || is_blank(c) || c == '\n' || c == '\r')) {
        if (c != '\r') {
            give(r, variable, negative);
            return true;
        }
        // A carriage return ends the token only where it ends the line.
        skip_byte(r.src);
        keep(token, c);
        c = peek_byte(r.src);
        if (c < 0 || c == '\n') {
            give(r, variable, negative);
            return true;
        }
    }
    return fail(r, "expected a literal such as x3 or -x3, found " + finish(r, token, true));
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
    constexpr std::ptrdiff_t fast_room = 24; // the longest literal read in place, and its end
    for (;;) {
        const unsigned char* p = src.pos;
        const unsigned char* const end = src.end;
        while (end - p >= fast_room) {
            while (p != end && *p == ' ') ++p;
            if (end - p < fast_room) break;
            const unsigned char* q = p;
            const bool negative = *q == '-';
            q += negative;
            if (*q != 'x') break;
            ++q;
            const unsigned char* const digits = q;
            std::uint64_t variable = 0;
            while (static_cast<unsigned>(*q - '0') < 10 && q - digits < 18)
                variable = variable * 10 + (*q++ - '0');
            const unsigned next = *q;
            if (q == digits || !(next == ' ' || next == '\n' || next == '\t')) break;
            give(a, words, count, r.line, variable, negative);
            p = q;
            if (next == '\n') {
                src.pos = p + 1;
                ++src.line;
                return true;
            }
        }
        src.pos = p;
        skip_blanks(src);
        shown_text held;
        if (at_line_end(r, &held)) return true;
        // A carriage return that does not end the line starts a token.
        if (held.length > 0)
            return fail(r, "expected a literal such as x3 or -x3, found " + finish(r, held, true));
        if (!read_literal(r)) return false;
    }
}

} // namespace

bool read_answer(byte_source& src, std::int64_t variables, solver_answer& answer,
                 std::string& error) {
    answer.values.count = variables;
    reader r{src, answer, error, 0};
    for (;;) {
        r.line = src.line;
        int c = peek_byte(src);
        if (c < 0) break;
        if (c == 'c') {
            skip_line(src);
            continue;
        }
        shown_text line;
        if (is_blank(c) || c == '\r' || c == '\n') {
            // A line of blanks alone is skipped; blanks before anything else
            // make no kind of line.
            while (is_blank(c)) {
                keep(line, c);
                skip_byte(src);
                c = peek_byte(src);
            }
            if (at_line_end(r, &line)) continue;
            return fail_line(r, line);
        }
        keep(line, c);
        skip_byte(src);
        const int kind = c;
        c = peek_byte(src);
        const bool alone = at_line_end(r, &line);
        if (!alone && !is_blank(c)) return fail_line(r, line);
        if (kind == 's') {
            if (alone) return fail(r, "expected a status after 's'");
            if (!read_status(r)) return false;
        } else if (kind == 'o') {
            if (alone) return fail(r, "expected an objective value after 'o', found ''");
            if (!read_objective(r)) return false;
        } else if (kind == 'v') {
            if (alone) {
                answer.has_values = true;
                continue;
            }
            if (!read_values(r)) return false;
        } else {
            return fail_line(r, line);
        }
    }
    if (src.read_error != 0) {
        error = std::string("read error: ") + std::strerror(src.read_error);
        return false;
    }
    return true;
}

void close_answer(solver_answer& answer) {
    if (answer.spilled_faults) std::fclose(answer.spilled_faults);
    answer.spilled_faults = nullptr;
}

std::int64_t next_range_faults(solver_answer& answer, std::int64_t k,
                               std::vector<range_fault>& block) {
    block.clear();
    if (k == 0) {
        block = answer.range_faults;
        if (answer.spilled_faults) std::rewind(answer.spilled_faults);
        return 1;
    }
    if (!answer.spilled_faults) return k;
    block.resize(4096);
    const std::size_t got =
        std::fread(block.data(), sizeof(range_fault), block.size(), answer.spilled_faults);
    block.resize(got);
    return k + 1;
}
