#include "text_forms.hpp"

#include "token_text.hpp"

namespace {

const char hex[] = "0123456789abcdef";

bool xml_allows(std::uint32_t code) {
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) ||
           (code >= 0xe000 && code <= 0xfffd) || code >= 0x10000;
}

const char replacement[] = "\xef\xbf\xbd"; // U+FFFD

} // namespace

std::string shown_name(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f)
            out += ch;
        else
            show_byte(out, c); // as \xHH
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

void put_json_string(byte_sink& w, const std::string& text) {
    std::string out = "\"";
    for (std::size_t k = 0; k < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = utf8_length(text, k, code);
        if (length == 0) {
            out += replacement;
            ++k;
            continue;
        }
        switch (code) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (code < 0x20) {
                out += "\\u00";
                out += hex[code >> 4];
                out += hex[code & 15];
            } else {
                out.append(text, k, length);
            }
        }
        k += length;
    }
    out += '"';
    put_string(w, out);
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
