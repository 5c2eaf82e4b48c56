#include "decode/text_forms.hpp"

#include "io/token_text.hpp"

namespace {

const char hex[] = "0123456789abcdef";

bool xml_allows(std::uint32_t code) {
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) ||
           (code >= 0xe000 && code <= 0xfffd) || code >= 0x10000;
}

const char replacement[] = "\xef\xbf\xbd"; // U+FFFD

// The bidirectional controls, which reorder what follows them on the screen,
// and the marks, which change the direction of the text around them.
bool is_bidirectional(std::uint32_t code) {
    return (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x200e || code == 0x200f || code == 0x061c;
}

// Characters that make a terminal do something instead of showing them: C0
// and C1 controls, DEL, and the bidirectional controls and marks.
bool steers_terminal(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || is_bidirectional(code);
}

void put_char(byte_sink& w, char c) {
    put_bytes(w, &c, 1);
}

} // namespace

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
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

void put_json_string(byte_sink& w, const std::string& text, const char* more) {
    put_char(w, '"');
    std::size_t plain = 0; // where the bytes not yet written start
    for (std::size_t k = 0; k < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = utf8_length(text, k, code);
        const char* escape = nullptr;
        char control[7] = {'\\', 'u', '0', '0', 0, 0, 0};
        if (length == 0) {
            escape = replacement;
        } else if (code == '"') {
            escape = "\\\"";
        } else if (code == '\\') {
            escape = "\\\\";
        } else if (code == '\n') {
            escape = "\\n";
        } else if (code == '\r') {
            escape = "\\r";
        } else if (code == '\t') {
            escape = "\\t";
        } else if (code == '\b') {
            escape = "\\b";
        } else if (code == '\f') {
            escape = "\\f";
        } else if (steers_terminal(code)) {
            control[2] = hex[code >> 12];
            control[3] = hex[(code >> 8) & 15];
            control[4] = hex[(code >> 4) & 15];
            control[5] = hex[code & 15];
            escape = control;
        }
        if (!escape) {
            k += length;
            continue;
        }
        put_bytes(w, text.data() + plain, k - plain);
        put_bytes(w, escape, std::char_traits<char>::length(escape));
        k += length ? length : 1;
        plain = k;
    }
    put_bytes(w, text.data() + plain, text.size() - plain);
    put_string(w, more);
    put_char(w, '"');
}

std::string xml_text(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        std::uint32_t code = 0;
        std::size_t length = utf8_length(text, k, code);
        if (length == 0 || !xml_allows(code)) {
            out += replacement;
            k += length ? length : 1;
            continue;
        }
        switch (text[k]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out.append(text, k, length);
        }
        k += length;
    }
    return out;
}
