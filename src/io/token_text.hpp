// How messages show a token of the input: in single quotes, at most 40 bytes
// of it followed by "..." when longer, bytes outside printable ASCII as \xHH.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t max_shown_token_bytes = 40;

// Appends byte c as a message shows it.
void show_byte(std::string& out, unsigned char c);

// The whole token, quoted and cut as above.
std::string quoted_token(const std::string& token);
