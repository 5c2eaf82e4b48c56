// How messages and the text output show bytes of the input, in one place,
// by two rules:
// - quoted_excerpt, for a token or a line of input in a message: in single
//   quotes, its first 40 bytes, then "..." when longer, every byte outside
//   printable ASCII as \xHH;
// - shown_name and quoted_name, for a name: whole, UTF-8 kept, and as \xHH
//   only the bytes of what could steer a terminal (steers_terminal), or of
//   bytes that are not UTF-8 where they are C1 controls in Latin-1.
// No byte of the input can so move the cursor, change colours or reorder
// what a terminal shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t max_shown_token_bytes = 40;

// The digits of \xHH and \uXXXX.
extern const char hex_digits[];

// Whether the character makes a terminal do something instead of showing
// it: C0 and C1 controls, DEL, and the bidirectional controls and marks
// (U+202A to U+202E, U+2066 to U+2069, U+200E, U+200F and U+061C).
bool steers_terminal(std::uint32_t code);

// Appends byte c as a message shows it: printable ASCII as it is, any other
// byte as \xHH.
void show_byte(std::string& out, unsigned char c);

// text quoted and cut, by the first rule above.
std::string quoted_excerpt(const std::string& text);

// name by the second rule, and the same in single quotes.
std::string shown_name(const std::string& name);
std::string quoted_name(const std::string& name);

// The length of the well-formed UTF-8 sequence at s[k], with its code point,
// or 0.
std::size_t utf8_length(const std::string& s, std::size_t k, std::uint32_t& code);
