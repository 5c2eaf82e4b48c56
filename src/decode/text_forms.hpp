// How names and messages are written in each of the decoder's outputs. Names
// are arbitrary bytes: the text output and messages show control bytes as
// \xHH, so that no name can steer a terminal; JSON escapes them as \uXXXX and
// keeps every name that is UTF-8 exact; SVG, whose XML cannot hold most
// control characters, shows those as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/byte_sink.hpp"

// name with every byte that could steer a terminal shown as \xHH: C0 and C1
// controls and DEL, as bytes (0x80 to 0x9f outside UTF-8) or as UTF-8, and
// the bidirectional controls and marks: U+202A to U+202E, U+2066 to U+2069,
// U+200E, U+200F and U+061C.
std::string shown_name(const std::string& name);
// 'name', shown as above.
std::string quoted_name(const std::string& name);

// The length of the well-formed UTF-8 sequence at s[k], with its code point,
// or 0.
std::size_t utf8_length(const std::string& s, std::size_t k, std::uint32_t& code);

// text as a JSON string, in quotes: quotes and backslashes escaped, and every
// character that shown_name shows as \xHH (C0, DEL, C1, the bidirectional
// controls and marks) as \uXXXX; bytes that are not well-formed UTF-8
// become U+FFFD; more, plain text such as "...", follows inside the quotes.
// Takes no memory.
void put_json_string(byte_sink& w, const std::string& text, const char* more = "");

// text as XML character data or attribute value: markup characters escaped,
// and bytes that are not well-formed UTF-8, or characters XML does not
// allow, replaced by U+FFFD.
std::string xml_text(const std::string& text);
