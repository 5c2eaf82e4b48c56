/*
 * Parses a solver's answer in a single pass over the byte source, one line at a time, dispatching
 * on the first character. What is read goes straight into the caller's answer, which is reset at
 * the start, so after a false return it holds whatever came before the failure. The helpers split
 * off lines, strip spaces and tabs, and parse integers with a range check.
 */
#include "answer.hpp"

#include "token_text.hpp"

#include <cstring>

namespace {

// One line without its line feed (and without a carriage return before it);
// false at the end of input.
bool read_line(byte_source& src, std::string& line) {
    line.clear();
    int c = peek_byte(src);
    // Tested only before the first byte, so a last line without a line feed is still returned as a
    // line.
    if (c < 0) return false;
    while (c >= 0 && c != '\n') {
        line += static_cast<char>(c);
        skip_byte(src);
        c = peek_byte(src);
    }
    if (c == '\n') skip_byte(src);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Decimal digits with an optional sign, as the whole of text, in 64 bits.
bool parse_integer(const std::string& text, std::int64_t& value) {
    std::size_t k = 0;
    bool negative = false;
    if (k < text.size() && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
    if (k == text.size()) return false;
    // A negative number may be one larger in magnitude, as the 64-bit range is not symmetric.
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    std::uint64_t magnitude = 0;
    for (; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        unsigned digit = static_cast<unsigned>(text[k] - '0');
        // Tests before multiplying, so magnitude never passes limit: with limit
        // 9223372036854775807 and 922337203685477580 read so far, a digit 7 is taken and an 8 is
        // refused.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

} // namespace

bool read_answer(byte_source& src, solver_answer& answer, std::string& error) {
    answer = solver_answer{"", false, 0, false, {}};
    std::string line;
    while (true) {
        // Taken before the line is consumed, so that errors and literals carry the number of the
        // line they stand on.
        const std::int64_t number = src.line;
        if (!read_line(src, line)) break;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        // The blank test comes first, so line[0] exists from here on.
        if (trimmed(line).empty() || line[0] == 'c') continue;
        const char kind = line[0];
        if (line.size() > 1 && !is_blank(line[1]))
            return fail("expected a line of kind c, s, o or v, found " + quoted_token(line));
        const std::string rest = trimmed(line.substr(1));
        if (kind == 's') {
            if (rest.empty()) return fail("expected a status after 's'");
            answer.status = rest;
        } else if (kind == 'o') {
            // A later line replaces the value of an earlier one, as with the status.
            if (!parse_integer(rest, answer.objective))
                return fail("expected an objective value after 'o', found " + quoted_token(rest));
            answer.has_objective = true;
        } else if (kind == 'v') {
            answer.has_values = true;
            std::size_t k = 0;
            // rest is trimmed and k skips blanks after each token, so no token is empty. "-x3"
            // gives value false, name "x3" and variable 3.
            while (k < rest.size()) {
                std::size_t end = k;
                while (end < rest.size() && !is_blank(rest[end])) ++end;
                const std::string token = rest.substr(k, end - k);
                const bool value = token[0] != '-';
                const std::string name = value ? token : token.substr(1);
                std::int64_t variable = 0;
                // parse_integer accepts a sign, so one after the x is refused here.
                if (name.size() < 2 || name[0] != 'x' || name[1] == '-' || name[1] == '+' ||
                    !parse_integer(name.substr(1), variable))
                    return fail("expected a literal such as x3 or -x3, found " +
                                quoted_token(token));
                answer.literals.push_back({variable, value, number});
                k = end;
                while (k < rest.size() && is_blank(rest[k])) ++k;
            }
        } else {
            return fail("expected a line of kind c, s, o or v, found " + quoted_token(line));
        }
    }
    // A failed read also ends the loop, and only this check tells it from the end of input.
    if (src.read_error != 0) {
        error = std::string("read error: ") + std::strerror(src.read_error);
        return false;
    }
    return true;
}
