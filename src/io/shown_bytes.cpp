/*
 * Makes input bytes fit to print. show_byte escapes a single byte; quoted_excerpt applies it to
 * the start of a text, while shown_name walks a name by UTF-8 sequences and escapes only those
 * that steers_terminal picks out.
 */
#include "io/shown_bytes.hpp"

namespace {

// The bidirectional controls, which reorder what follows them on the screen,
// and the marks, which change the direction of the text around them.
bool is_bidirectional(std::uint32_t code) {
    return (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x200e || code == 0x200f || code == 0x061c;
}

} // namespace

// The header's extern declaration gives this array external linkage; a const at namespace scope
// would otherwise be local to its file.
const char hex_digits[] = "0123456789abcdef";

bool steers_terminal(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || is_bidirectional(code);
}

void show_byte(std::string& out, unsigned char c) {
    if (c >= 0x20 && c < 0x7f) {
        out += static_cast<char>(c);
        return;
    }
    out += "\\x";
    out += hex_digits[c >> 4];
    out += hex_digits[c & 15];
}

std::string quoted_excerpt(const std::string& text) {
    std::string out = "'";
    // The limit counts input bytes, not shown characters: 40 control bytes take 160 characters.
    for (std::size_t k = 0; k < text.size() && k < max_shown_token_bytes; ++k)
        show_byte(out, static_cast<unsigned char>(text[k]));
    return out + (text.size() > max_shown_token_bytes ? "...'" : "'");
}

std::string shown_name(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t k = 0; k < name.size();) {
        std::uint32_t code = 0;
        std::size_t length = utf8_length(name, k, code);
        if (length == 0) { // a byte that is not UTF-8: 0x80 to 0x9f are C1 controls in Latin-1
            code = static_cast<unsigned char>(name[k]);
            length = 1;
        }
        // A steering character is escaped byte by byte: U+202E becomes \xe2\x80\xae. A stray 0xff
        // steers nothing and is copied unchanged.
        if (steers_terminal(code))
            for (std::size_t i = 0; i < length; ++i)
                show_byte(out, static_cast<unsigned char>(name[k + i]));
        else
            out.append(name, k, length);
        k += length;
    }
    return out;
}

std::string quoted_name(const std::string& name) {
    return "'" + shown_name(name) + "'";
}

std::size_t utf8_length(const std::string& s, std::size_t k, std::uint32_t& code) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    std::size_t length;
    std::uint32_t min;
    if (c < 0x80) {
        code = c;
        return 1;
    } else if (c >= 0xc2 && c <= 0xdf) {
        length = 2, min = 0x80, code = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3, min = 0x800, code = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (k + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char t = static_cast<unsigned char>(s[k + i]);
        if ((t & 0xc0) != 0x80) return 0;
        code = code << 6 | (t & 0x3f);
    }
    // min refuses overlong forms: e0 80 80 decodes to 0, below 0x800. The other tests refuse
    // surrogates and values past the last code point, such as f4 90 80 80, which gives 0x110000.
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}
