// The resources' words, and names written as JSON strings and XML text.
#include "decode/text_forms.hpp"

#include "io/shown_bytes.hpp"

namespace {

bool xml_allows(std::uint32_t code) {
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) ||
           (code >= 0xe000 && code <= 0xfffd) || code >= 0x10000;
}

const char replacement[] = "\xef\xbf\xbd"; // U+FFFD

void put_char(byte_sink& w, char c) {
    put_bytes(w, &c, 1);
}

} // namespace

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
            control[2] = hex_digits[code >> 12];
            control[3] = hex_digits[(code >> 8) & 15];
            control[4] = hex_digits[(code >> 4) & 15];
            control[5] = hex_digits[code & 15];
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
        if (length == 0) {
            out += replacement;
            ++k;
            continue;
        }
        // As the text output shows them: neither a viewer's terminal nor its
        // layout of text can be steered from a name.
        if (steers_terminal(code)) {
            for (std::size_t i = 0; i < length; ++i)
                show_byte(out, static_cast<unsigned char>(text[k + i]));
            k += length;
            continue;
        }
        if (!xml_allows(code)) {
            out += replacement;
            k += length;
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

std::string resource_adjective(const instance_names& names, int r) {
    return shown_name(names.resources[r]);
}

std::string resource_noun(const instance_names& names, int r) {
    return names.resources_named ? shown_name(names.resources[r])
                                 : names.resources[r] + " resource";
}
