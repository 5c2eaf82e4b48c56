#include "model_check.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

struct cursor {
    const std::string* line;
    std::size_t pos;
};

bool literal(cursor& c, const char* text) {
    std::size_t length = std::char_traits<char>::length(text);
    if (c.line->compare(c.pos, length, text) != 0) return false;
    c.pos += length;
    return true;
}

// An integer: an optional sign and at least one digit; magnitudes up to 2^126.
bool integer(cursor& c, __int128& value) {
    bool negative = false;
    if (c.pos < c.line->size() && ((*c.line)[c.pos] == '+' || (*c.line)[c.pos] == '-'))
        negative = (*c.line)[c.pos++] == '-';
    std::size_t start = c.pos;
    unsigned __int128 magnitude = 0;
    while (c.pos < c.line->size() && (*c.line)[c.pos] >= '0' && (*c.line)[c.pos] <= '9') {
        if (magnitude > (static_cast<unsigned __int128>(1) << 122)) return false;
        magnitude = magnitude * 10 + static_cast<unsigned>((*c.line)[c.pos++] - '0');
    }
    if (c.pos == start) return false;
    value = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    return true;
}

bool unsigned_index(cursor& c, std::int64_t& value) {
    __int128 v;
    std::size_t start = c.pos;
    if (!integer(c, v) || (*c.line)[start] == '+' || (*c.line)[start] == '-') return false;
    if (v < 1 || v > INT64_MAX) return false;
    value = static_cast<std::int64_t>(v);
    return true;
}

// Terms, each "C xK " or "C ~xK ", up to the first text that is not a term.
bool terms(cursor& c, std::vector<opb_term>& out, std::string& error) {
    for (;;) {
        if (c.pos >= c.line->size()) return true;
        char first = (*c.line)[c.pos];
        if (!(first == '+' || first == '-' || (first >= '0' && first <= '9'))) return true;
        cursor save = c;
        __int128 coefficient;
        if (!integer(c, coefficient) || !literal(c, " ")) {
            // Not a term: the caller decides whether what stands here fits.
            c = save;
            return true;
        }
        if (coefficient < INT64_MIN || coefficient > INT64_MAX) {
            error = "coefficient beyond 64 bits";
            return false;
        }
        opb_term t;
        t.coefficient = static_cast<std::int64_t>(coefficient);
        t.negated = literal(c, "~");
        if (!literal(c, "x") || !unsigned_index(c, t.variable) || !literal(c, " ")) {
            error = "malformed term at column " + std::to_string(save.pos + 1);
            return false;
        }
        out.push_back(t);
    }
}

bool size_line(const std::string& line, std::int64_t& variables, std::int64_t& constraints) {
    cursor c{&line, 0};
    __int128 v, k;
    if (!literal(c, "* #variable= ") || !integer(c, v) || !literal(c, " #constraint= ") ||
        !integer(c, k) || c.pos != line.size())
        return false;
    variables = static_cast<std::int64_t>(v);
    constraints = static_cast<std::int64_t>(k);
    return true;
}

} // namespace

std::string int128_text(__int128 v) {
    if (v == 0) return "0";
    bool negative = v < 0;
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(v) : v;
    std::string digits;
    while (magnitude > 0) {
        digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    if (negative) digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

bool parse_opb(const std::string& text, bool allow_empty, opb_model& model, std::string& error) {
    model = opb_model{};
    if (text.empty() || text.back() != '\n') {
        error = "the text does not end with a line feed";
        return false;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    auto fail = [&](std::size_t index, const std::string& what) {
        error = "line " + std::to_string(index + 1) + ": " + what;
        return false;
    };
    if (!size_line(lines[0], model.variables, model.constraints))
        return fail(0, "not a size line: " + lines[0]);
    model.header_line = lines[0];
    std::int64_t highest = 0;
    bool objective_seen = false;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        if (!line.empty() && line[0] == '*') {
            if (index + 1 == lines.size()) model.closing_line = line;
            continue;
        }
        cursor c{&line, 0};
        std::string term_error;
        if (literal(c, "min: ")) {
            if (objective_seen || !model.rows.empty())
                return fail(index, "an objective after the first constraint");
            objective_seen = true;
            if (!terms(c, model.objective, term_error)) return fail(index, term_error);
            if (!literal(c, ";") || c.pos != line.size())
                return fail(index, "objective not ended by ';'");
            for (const opb_term& t : model.objective) highest = std::max(highest, t.variable);
            continue;
        }
        opb_constraint row;
        if (!terms(c, row.terms, term_error)) return fail(index, term_error);
        if (!literal(c, ">= ") || !integer(c, row.rhs) || !literal(c, ";") || c.pos != line.size())
            return fail(index, "not a constraint: " + line.substr(0, 80));
        if (row.terms.empty() && !allow_empty) return fail(index, "a constraint without terms");
        for (const opb_term& t : row.terms) highest = std::max(highest, t.variable);
        model.rows.push_back(std::move(row));
    }
    if (highest != model.variables)
        return fail(0, "declares " + std::to_string(model.variables) + " variables, uses " +
                           std::to_string(highest));
    if (static_cast<std::int64_t>(model.rows.size()) != model.constraints)
        return fail(0, "declares " + std::to_string(model.constraints) + " constraints, holds " +
                           std::to_string(model.rows.size()));
    return true;
}

#include "instance/instance.hpp"

namespace {

std::string check_row(const std::string& what, const std::vector<opb_term>& got,
                      const std::vector<opb_term>& expected) {
    if (got.size() != expected.size())
        return what + ": " + std::to_string(got.size()) + " terms, expected " +
               std::to_string(expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        const opb_term &g = got[k], &e = expected[k];
        if (g.coefficient != e.coefficient || g.negated != e.negated || g.variable != e.variable)
            return what + ": term " + std::to_string(k + 1) + " is " +
                   std::to_string(g.coefficient) + (g.negated ? " ~x" : " x") +
                   std::to_string(g.variable) + ", expected " + std::to_string(e.coefficient) +
                   (e.negated ? " ~x" : " x") + std::to_string(e.variable);
    }
    return "";
}

} // namespace

std::string check_model(const instance& inst, const std::string& text) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    std::int64_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (lines != 2 * n + 2 * m + 5)
        return std::to_string(lines) + " lines, expected " + std::to_string(2 * n + 2 * m + 5);
    opb_model model;
    std::string error;
    if (!parse_opb(text, n == 0, model, error)) return error;
    if (model.closing_line != model.header_line)
        return "closing line '" + model.closing_line + "' differs from '" + model.header_line + "'";
    if (model.variables != n * (m + 1) || model.constraints != 2 * (n + m) + 2)
        return "size line " + model.header_line;

    // Totals, summed wide.
    __int128 total[2] = {0, 0};
    for (std::int64_t j = 0; j < m; ++j) {
        total[0] += weight_at(inst.demand1, j);
        total[1] += weight_at(inst.demand2, j);
    }
    const weight_list* capacity[2] = {&inst.capacity1, &inst.capacity2};
    const weight_list* demand[2] = {&inst.demand1, &inst.demand2};

    std::vector<opb_term> expected;
    for (std::int64_t i = 1; i <= n; ++i) expected.push_back({1, false, i});
    std::string diff = check_row("objective", model.objective, expected);
    if (!diff.empty()) return diff;

    std::size_t row = 0;
    auto next = [&](const std::string& what, const std::vector<opb_term>& terms, __int128 rhs) {
        const opb_constraint& got = model.rows[row++];
        std::string d = check_row(what, got.terms, terms);
        if (d.empty() && got.rhs != rhs)
            d = what + ": right-hand side " + int128_text(got.rhs) + ", expected " +
                int128_text(rhs);
        return d;
    };
    for (int r = 0; r < 2; ++r) {
        expected.clear();
        for (std::int64_t i = 1; i <= n; ++i)
            expected.push_back({weight_at(*capacity[r], i - 1), false, i});
        diff = next("coverage " + std::to_string(r + 1), expected, total[r]);
        if (!diff.empty()) return diff;
    }
    for (int r = 0; r < 2; ++r)
        for (std::int64_t i = 1; i <= n; ++i) {
            expected.clear();
            for (std::int64_t j = 1; j <= m; ++j)
                expected.push_back({weight_at(*demand[r], j - 1), true, n + (i - 1) * m + j});
            expected.push_back({weight_at(*capacity[r], i - 1), false, i});
            diff = next("bin " + std::to_string(i) + " resource " + std::to_string(r + 1), expected,
                        total[r]);
            if (!diff.empty()) return diff;
        }
    for (std::int64_t j = 1; j <= m; ++j)
        for (int negated = 0; negated < 2; ++negated) {
            expected.clear();
            for (std::int64_t i = 1; i <= n; ++i)
                expected.push_back({1, negated == 1, n + (i - 1) * m + j});
            diff = next("item " + std::to_string(j) + (negated ? " at most one" : " at least one"),
                        expected, negated ? n - 1 : 1);
            if (!diff.empty()) return diff;
        }
    return "";
}
