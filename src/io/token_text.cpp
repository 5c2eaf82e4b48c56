/*
 * Quotes a token for a message: quoted_token passes at most its first 40 bytes through show_byte,
 * so that a line feed appears as \x0a and cannot break the line.
 */
#include "io/token_text.hpp"

void show_byte(std::string& out, unsigned char c) {
    if (c >= 0x20 && c < 0x7f) {
        out += static_cast<char>(c);
        return;
    }
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
}

std::string quoted_token(const std::string& token) {
    std::string out = "'";
    for (std::size_t k = 0; k < token.size() && k < max_shown_token_bytes; ++k)
        show_byte(out, static_cast<unsigned char>(token[k]));
    return out + (token.size() > max_shown_token_bytes ? "...'" : "'");
}
