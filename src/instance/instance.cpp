#include "instance/instance.hpp"

#include "instance/entry_window.hpp"
#include "instance/read_ahead.hpp"
#include "io/decimal.hpp"
#include "io/scan.hpp"
#include "io/shown_bytes.hpp"

#include <algorithm>
#include <cstring>

namespace {

enum class list_kind { bins, items };
enum class field_kind { count, name, first, second };

// What the reader expects next, put into words only when it is not there.
struct field {
    list_kind list;
    field_kind kind;
    std::int64_t index; // 1-based entry, for the fields of an entry
};

std::string field_text(const field& f) {
    const char* list = f.list == list_kind::bins ? "bin" : "item";
    const char* weight = f.list == list_kind::bins ? "capacity" : "demand";
    std::string entry = std::string(" of ") + list + " " + std::to_string(f.index);
    switch (f.kind) {
    case field_kind::count:
        return std::string("the ") + list + " count";
    case field_kind::name:
        return "the name" + entry;
    case field_kind::first:
        return std::string("the first ") + weight + entry;
    case field_kind::second:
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
    // The last number read, and where it ended: a token that starts right
    // there, with no white space between, continues it, and a message shows
    // them as one token ("5.5", not ".5"). Its bytes are found from
    // prev_start in the buffer, or, for one read byte by byte or one that a
    // token continues, in prev_text.
    const unsigned char* prev_start;
    const unsigned char* prev_end;
    std::uint64_t prev_chunk;
    char prev_text[max_shown_token_bytes + 1];
    std::size_t prev_length;
    bool glued;            // the current token continues the last number
    bool plain;            // every token read byte by byte
    instance_names* names; // where glued tokens are noted, or null
};

// A token read whole that started right where a number ended: noted, the
// first one in words, where names are kept. Called before the token's text
// is lost.
void note_glued(reader& r, const char* kind, const char* token, std::size_t length) {
    if (!r.glued || !r.names) return;
    if (r.names->glued_count++ > 0) return;
    const std::string number(r.prev_text, std::min(r.prev_length, sizeof r.prev_text));
    const std::string text(token, std::min(length, max_shown_token_bytes + 1));
    // A number is a sign and digits, which a message shows as they are.
    const std::string shown_number = number.size() > max_shown_token_bytes
                                         ? number.substr(0, max_shown_token_bytes) + "..."
                                         : number;
    r.names->first_glued = "line " + std::to_string(r.token_line) + ": " +
                           quoted_excerpt(number + text) + " is read as the number " +
                           shown_number + " and then the " + kind + " " + quoted_excerpt(text);
}

// The number just read lay from start to end in the current buffer.
inline void note_number(reader& r, const unsigned char* start, const unsigned char* end) {
    r.prev_start = start;
    r.prev_end = end;
    r.prev_chunk = r.src.chunk;
}

// The scans below work on the bytes of one buffer, from p to end, and leave
// the source alone; their callers move it on.

// The end of the name at p: the first white space from p on, or end.
const unsigned char* skip_name_in(const unsigned char* p, const unsigned char* end) {
    while ((p = find_low_byte(p, end)) != end && !is_white(*p)) ++p;
    return p;
}

// The common number at p: a sign, at most 18 digits (always within range) and
// a byte after them, before end, that ends it. Returns the position of that
// byte, or null for anything else, which is left to read_number_slowly.
const unsigned char* scan_short_number(const unsigned char* p, const unsigned char* end,
                                       std::int64_t& value) {
    const bool negative = *p == '-';
    p += negative || *p == '+';
    const unsigned char* const digits = p;
    std::uint64_t magnitude = 0;
    unsigned digit;
    while (p != end && (digit = static_cast<unsigned>(*p - '0')) < 10) {
        magnitude = magnitude * 10 + digit;
        ++p;
    }
    if (p == end || p == digits || p - digits > 18) return nullptr;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return p;
}

// White space, counting the lines it ends, a buffer at a time.
void skip_white(reader& r) {
    byte_source& src = r.src;
    do {
        src.pos = skip_white_in(src.pos, src.end, src.line);
        if (src.pos != src.end) return;
    } while (refill(src));
}

// The offending token in quotes: the bytes of it already consumed, then the
// rest of it up to white space; at most 40 bytes of it are shown, and no more
// of it is read than one byte beyond those, which tells that "..." is due. A
// token that never ends is then refused as soon as one that is merely long.
std::string describe_token(reader& r) {
    std::string bytes; // the token's first bytes, one more than shown at most
    std::size_t count = 0;
    if (r.glued) {
        count = r.prev_length;
        bytes.assign(r.prev_text, std::min(count, sizeof r.prev_text));
    }
    for (std::size_t k = 0; k < std::min(r.number_length, sizeof r.number_text); ++k)
        if (bytes.size() <= max_shown_token_bytes) bytes += r.number_text[k];
    count += r.number_length;
    int c;
    while (count <= max_shown_token_bytes && (c = peek_byte(r.src)) >= 0 && !is_white(c)) {
        bytes += static_cast<char>(c);
        ++count;
        skip_byte(r.src);
    }
    std::string shown = "'";
    for (std::size_t k = 0; k < std::min(bytes.size(), max_shown_token_bytes); ++k)
        show_byte(shown, static_cast<unsigned char>(bytes[k]));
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
    r.glued = r.src.pos == r.prev_end && r.src.chunk == r.prev_chunk;
    if (r.glued && r.prev_start) {
        // Kept now: the buffer may be refilled before a message needs them.
        r.prev_length = static_cast<std::size_t>(r.prev_end - r.prev_start);
        std::memcpy(r.prev_text, r.prev_start, std::min(r.prev_length, sizeof r.prev_text));
        r.prev_start = nullptr;
    }
    return true;
}

void consume_number_byte(reader& r, int c) {
    if (r.number_length < sizeof r.number_text)
        r.number_text[r.number_length] = static_cast<char>(c);
    ++r.number_length;
    skip_byte(r.src);
}

// Any number, byte by byte across buffers: an optional sign and at least one
// decimal digit, ending at the first byte that cannot continue it. It must
// lie in the signed 64-bit range, which is checked before each digit is taken
// in.
bool read_number_slowly(reader& r, const field& f, std::int64_t& value) {
    bool negative = false;
    int c = peek_byte(r.src);
    if (c == '+' || c == '-') {
        negative = c == '-';
        consume_number_byte(r, c);
        c = peek_byte(r.src);
    }
    if (!is_digit(c)) return fail_expected(r, f, describe_token(r));
    decimal_reading number = start_decimal(negative);
    do {
        if (!take_digit(number, c))
            return fail(r, field_text(f) + " is out of range, found " + describe_token(r));
        consume_number_byte(r, c);
        c = peek_byte(r.src);
    } while (is_digit(c));
    value = decimal_value(number, negative);
    note_glued(r, "number", r.number_text, r.number_length);
    r.prev_start = nullptr;
    r.prev_end = r.src.pos;
    r.prev_chunk = r.src.chunk;
    r.prev_length = r.number_length;
    std::memcpy(r.prev_text, r.number_text, std::min(r.number_length, sizeof r.number_text));
    return true;
}

bool read_number(reader& r, const field& f, std::int64_t& value) {
    if (!start_token(r)) return fail_expected(r, f, "end of input");
    if (const unsigned char* after = scan_short_number(r.src.pos, r.src.end, value)) {
        note_glued(r, "number", reinterpret_cast<const char*>(r.src.pos),
                   static_cast<std::size_t>(after - r.src.pos));
        note_number(r, r.src.pos, after);
        r.src.pos = after;
        return true;
    }
    return read_number_slowly(r, f, value);
}

// A count, read byte by byte so that a negative one can be shown as written.
bool read_count(reader& r, const field& f, std::int64_t& count) {
    if (!start_token(r)) return fail_expected(r, f, "end of input");
    if (!read_number_slowly(r, f, count)) return false;
    if (count < 0)
        return fail(r, field_text(f) + " must not be negative, found " + describe_token(r));
    return true;
}

// A name: any run of bytes other than white space, of any length; kept in
// *keep when keep is not null.
bool read_name(reader& r, const field& f, std::vector<std::string>* keep) {
    if (!start_token(r)) return fail_expected(r, f, "end of input");
    std::string* name = nullptr;
    if (keep) {
        keep->emplace_back();
        name = &keep->back();
    }
    byte_source& src = r.src;
    do {
        const unsigned char* p = skip_name_in(src.pos, src.end);
        if (name) name->append(reinterpret_cast<const char*>(src.pos), p - src.pos);
        src.pos = p;
        if (p != src.end) break;
    } while (refill(src));
    if (name) note_glued(r, "name", name->data(), name->size());
    return true;
}

// The common entry, whole within the buffer: white space, a name, and two
// short numbers, each after white space, the last followed by a byte that
// ends it. On anything else it reads nothing and returns false, and the entry
// is read token by token instead, which also puts any fault into words.
bool scan_entry(reader& r, std::int64_t& v1, std::int64_t& v2) {
    byte_source& src = r.src;
    const unsigned char* const end = src.end;
    std::int64_t lines = 0;
    const unsigned char* p = skip_white_in(src.pos, end, lines);
    if (p == end) return false;
    p = skip_name_in(p, end);
    std::int64_t values[2];
    const unsigned char* start = p;
    for (std::int64_t& value : values) {
        const unsigned char* const gap = p;
        p = skip_white_in(p, end, lines);
        start = p;
        if (p == gap || p == end || !(p = scan_short_number(p, end, value))) return false;
    }
    note_number(r, start, p);
    src.pos = p;
    src.line += lines;
    r.token_line = src.line; // numbers hold no line feed
    v1 = values[0];
    v2 = values[1];
    return true;
}

// Whole entries, a window of bytes at a time, as many as the buffer holds
// with a window's room after them, at most `most`, and each ending at or
// before stop: each a name and two numbers, every token between white space
// and all three within the window. The window moves on past the entries it
// read. Stops at anything else, which the entry-by-entry paths decide.
// Returns how many entries it read.
std::int64_t scan_entries(reader& r, std::int64_t most, weight_list& values1, weight_list& values2,
                          const unsigned char* stop) {
    byte_source& src = r.src;
    const unsigned char* base = src.pos;
    const unsigned char* const end = src.end;
    std::int64_t lines = 0, read = 0;
    // The values of several windows, moved to the lists together: moved a
    // window's three or so at a time, they made the reading of one bin's
    // entries about 15% slower.
    constexpr int batch = 8 * window_entries;
    std::int64_t v1[batch], v2[batch];
    int held = 0;
    while (read < most && end - base >= scan_window + 16) {
        const int limit = static_cast<int>(std::min<std::int64_t>(most - read, window_entries));
        const window_read w = read_window(base, limit, stop - base, v1 + held, v2 + held);
        held += w.count;
        read += w.count;
        lines += w.line_feeds;
        base += w.at;
        if (w.undecided || w.at == 0) break; // at 0: an entry longer than the window, or stop
        if (held > batch - window_entries) {
            append_all(values1, v1, held);
            append_all(values2, v2, held);
            held = 0;
        }
    }
    append_all(values1, v1, held);
    append_all(values2, v2, held);
    src.pos = base;
    src.line += lines;
    if (read > 0) r.token_line = src.line; // numbers hold no line feed
    return read;
}

// Where the window scan must stop, within the buffer: at the read-ahead's
// bound, or at the buffer's end when the bound lies beyond it.
const unsigned char* scan_stop(const reader& r, const read_ahead* ahead) {
    const byte_source& src = r.src;
    if (!ahead || ahead->bound >= src.offset) return src.end;
    return src.end - (src.offset - ahead->bound);
}

// At the start of an entry, with at most `most` entries left in the list:
// the stretch read ahead whose first entry starts here, taken whole when the
// list holds all of its entries. Returns how many entries were taken. A
// stretch that the reader has passed, or that the list ends in, is dropped,
// and the reader reads its text itself.
std::int64_t take_ahead(reader& r, read_ahead& a, std::int64_t most, weight_list& values1,
                        weight_list& values2) {
    for (;;) {
        if (next_begin(a) >= a.file_end) return 0;
        skip_white(r); // where the next entry starts, as the stretch's first entry does
        const std::int64_t here = offset_of(r.src, r.src.pos);
        if (here < a.bound) return 0;
        const ahead_stretch& s = wait_stretch(a);
        if (s.start >= 0 && here < s.start) {
            a.bound = s.start;
            return 0;
        }
        if (s.start == here && s.count <= most) {
            if (s.small) {
                append_small(values1, s.small1.get(), s.count, s.sum1);
                append_small(values2, s.small2.get(), s.count, s.sum2);
            } else {
                append_all(values1, s.values1.get(), s.count);
                append_all(values2, s.values2.get(), s.count);
            }
            source_jump(r.src, s.stop, s.lines);
            r.token_line = r.src.line; // numbers hold no line feed
            const std::int64_t taken = s.count;
            drop_stretch(a);
            ++a.used;
            return taken;
        }
        drop_stretch(a);
    }
}

// One list: its count, then per entry a name and two numbers.
bool read_entries(reader& r, list_kind list, std::int64_t& count, weight_list& values1,
                  weight_list& values2, std::vector<std::string>* names, read_ahead* ahead) {
    if (!read_count(r, {list, field_kind::count, 0}, count)) return false;
    // Names kept are read token by token.
    const bool fast = !names && !r.plain;
    // Each way of reading adds what it read: windows of whole entries, a
    // stretch read ahead, or one entry.
    std::int64_t done = 0;
    while (done < count) {
        if (fast) {
            done += scan_entries(r, count - done, values1, values2, scan_stop(r, ahead));
            if (done == count) break;
            if (ahead) {
                const std::int64_t taken = take_ahead(r, *ahead, count - done, values1, values2);
                done += taken;
                if (taken > 0) continue;
            }
        }
        const std::int64_t k = done + 1; // the entry read one by one
        std::int64_t v1, v2;
        if (!fast || !scan_entry(r, v1, v2)) {
            if (!read_name(r, {list, field_kind::name, k}, names)) return false;
            if (!read_number(r, {list, field_kind::first, k}, v1)) return false;
            if (!read_number(r, {list, field_kind::second, k}, v2)) return false;
        }
        append(values1, v1);
        append(values2, v2);
        ++done;
    }
    return true;
}

bool read_all(reader& r, instance& inst, instance_names* names, read_ahead* ahead) {
    if (!read_entries(r, list_kind::bins, inst.bin_count, inst.capacity1, inst.capacity2,
                      names ? &names->bins : nullptr, ahead))
        return false;
    if (!read_entries(r, list_kind::items, inst.item_count, inst.demand1, inst.demand2,
                      names ? &names->items : nullptr, ahead))
        return false;
    skip_white(r);
    if (r.src.read_error != 0) return fail(r, "");
    return true;
}

bool read_with(byte_source& src, instance& inst, std::string& error, instance_names* names,
               instance_reading reading, const ahead_settings& settings, std::int64_t& stretches) {
    const bool plain = reading == instance_reading::plain;
    reader r{src, 1, error, {}, 0, nullptr, nullptr, 0, {}, 0, false, plain, names};
    read_ahead ahead;
    stretches = 0;
    if (names || plain || !start_ahead(ahead, src, settings))
        return read_all(r, inst, names, nullptr);
    bool read;
    try {
        read = read_all(r, inst, nullptr, &ahead);
    } catch (...) {
        stop_ahead(ahead);
        throw;
    }
    stop_ahead(ahead);
    stretches = ahead.used;
    return read;
}

} // namespace

bool read_instance(byte_source& src, instance& inst, std::string& error, instance_names* names,
                   instance_reading reading) {
    std::int64_t stretches;
    return read_with(src, inst, error, names, reading, machine_ahead(), stretches);
}

bool read_instance_ahead(byte_source& src, instance& inst, std::string& error,
                         const ahead_settings& settings, std::int64_t& stretches) {
    return read_with(src, inst, error, nullptr, instance_reading::fast, settings, stretches);
}
