#include "instance.hpp"

#include "token_text.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Arrays are grown as entries arrive: a count is a claim, not a promise.
constexpr std::int64_t max_reserve = 1 << 16;

bool is_white(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

enum list_kind { bins, items };
enum field_kind { count_field, name_field, first_field, second_field };

// What the reader expects next, put into words only when it is not there.
struct field {
    list_kind list;
    field_kind kind;
    std::int64_t index; // 1-based entry, for the fields of an entry
};

std::string field_text(const field& f) {
    const char* list = f.list == bins ? "bin" : "item";
    const char* weight = f.list == bins ? "capacity" : "demand";
    std::string entry = std::string(" of ") + list + " " + std::to_string(f.index);
    switch (f.kind) {
    case count_field:
        return std::string("the ") + list + " count";
    case name_field:
        return "the name" + entry;
    case first_field:
        return std::string("the first ") + weight + entry;
    case second_field:
        return std::string("the second ") + weight + entry;
    }
    return "";
}

struct reader {
    byte_source& src;
    std::int64_t token_line; // line of the last token started, 1 before any
    std::string& error;
    // The bytes of the number being read, as far as a message shows them.
    char number_text[max_shown_token_bytes + 1];
    std::size_t number_length;
};

void skip_white(reader& r) {
    int c;
    while ((c = peek_byte(r.src)) >= 0 && is_white(c)) skip_byte(r.src);
}

// The offending token in quotes: the bytes of it already consumed, then the
// rest of it up to white space; at most 40 bytes of it are shown.
std::string describe_token(reader& r) {
    std::string shown = "'";
    std::size_t count = r.number_length;
    for (std::size_t k = 0; k < std::min(count, max_shown_token_bytes); ++k)
        show_byte(shown, static_cast<unsigned char>(r.number_text[k]));
    int c;
    while ((c = peek_byte(r.src)) >= 0 && !is_white(c)) {
        if (count++ < max_shown_token_bytes) show_byte(shown, static_cast<unsigned char>(c));
        skip_byte(r.src);
    }
    if (count > max_shown_token_bytes) shown += "...";
    return shown + "'";
}

bool fail(reader& r, const std::string& what) {
    if (r.src.read_error != 0)
        r.error = std::string("read error: ") + std::strerror(r.src.read_error);
    else
        r.error = "line " + std::to_string(r.token_line) + ": " + what;
    return false;
}

bool fail_expected(reader& r, const field& f, const std::string& found) {
    return fail(r, "expected " + field_text(f) + ", found " + found);
}

// Skips white space and starts the next token; false at the end of input.
bool start_token(reader& r) {
    skip_white(r);
    if (peek_byte(r.src) < 0) return false;
    r.token_line = r.src.line;
    r.number_length = 0;
    return true;
}

void consume_number_byte(reader& r, int c) {
    if (r.number_length < sizeof r.number_text)
        r.number_text[r.number_length] = static_cast<char>(c);
    ++r.number_length;
    skip_byte(r.src);
}

// A number: an optional sign and at least one decimal digit, ending at the
// first byte that cannot continue it. It must lie in the signed 64-bit range,
// which is checked before each digit is taken in.
bool read_number(reader& r, const field& f, std::int64_t& value) {
    if (!start_token(r)) return fail_expected(r, f, "end of input");
    bool negative = false;
    int c = peek_byte(r.src);
    if (c == '+' || c == '-') {
        negative = c == '-';
        consume_number_byte(r, c);
        c = peek_byte(r.src);
    }
    if (c < '0' || c > '9') return fail_expected(r, f, describe_token(r));
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    std::uint64_t magnitude = 0;
    do {
        unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10)
            return fail(r, field_text(f) + " is out of range, found " + describe_token(r));
        magnitude = magnitude * 10 + digit;
        consume_number_byte(r, c);
        c = peek_byte(r.src);
    } while (c >= '0' && c <= '9');
    value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool read_count(reader& r, const field& f, std::int64_t& count) {
    if (!read_number(r, f, count)) return false;
    if (count < 0)
        return fail(r, field_text(f) + " must not be negative, found " + describe_token(r));
    return true;
}

// A name: any run of bytes other than white space, of any length.
bool read_name(reader& r, const field& f, std::vector<std::string>* keep) {
    if (!start_token(r)) return fail_expected(r, f, "end of input");
    std::string* name = nullptr;
    if (keep) {
        keep->emplace_back();
        name = &keep->back();
    }
    int c;
    while ((c = peek_byte(r.src)) >= 0 && !is_white(c)) {
        if (name) *name += static_cast<char>(c);
        skip_byte(r.src);
    }
    return true;
}

// One list: its count, then per entry a name and two numbers.
bool read_entries(reader& r, list_kind list, std::int64_t& count,
                  std::vector<std::int64_t>& values1, std::vector<std::int64_t>& values2,
                  std::vector<std::string>* names) {
    if (!read_count(r, {list, count_field, 0}, count)) return false;
    std::size_t reserve = static_cast<std::size_t>(std::min(count, max_reserve));
    values1.reserve(reserve);
    values2.reserve(reserve);
    if (names) names->reserve(reserve);
    for (std::int64_t k = 1; k <= count; ++k) {
        std::int64_t v1, v2;
        if (!read_name(r, {list, name_field, k}, names)) return false;
        if (!read_number(r, {list, first_field, k}, v1)) return false;
        if (!read_number(r, {list, second_field, k}, v2)) return false;
        values1.push_back(v1);
        values2.push_back(v2);
    }
    return true;
}

} // namespace

bool read_instance(byte_source& src, instance& inst, std::string& error, instance_names* names) {
    reader r{src, 1, error, {}, 0};
    if (!read_entries(r, bins, inst.bin_count, inst.capacity1, inst.capacity2,
                      names ? &names->bins : nullptr))
        return false;
    if (!read_entries(r, items, inst.item_count, inst.demand1, inst.demand2,
                      names ? &names->items : nullptr))
        return false;
    skip_white(r);
    if (src.read_error != 0) return fail(r, "");
    return true;
}
