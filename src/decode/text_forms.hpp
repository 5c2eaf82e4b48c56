// How text is written in each of the decoder's outputs beyond messages and
// the text output (io/shown_bytes.hpp): JSON escapes what could steer a
// terminal as \uXXXX and keeps every name that is UTF-8 exact; SVG shows
// those characters as the text output does, as \xHH, and what XML cannot
// hold otherwise as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "instance/instance.hpp"
#include "io/byte_sink.hpp"
#include "io/shown_bytes.hpp"

// Resource r (0 or 1) as text says it before a noun, "first" or "cores",
// and alone, "first resource" or "cores"; a name as shown_name shows it.
std::string resource_adjective(const instance_names& names, int r);
std::string resource_noun(const instance_names& names, int r);

// text as a JSON string, in quotes: quotes and backslashes escaped, and every
// character that shown_name shows as \xHH (C0, DEL, C1, the bidirectional
// controls and marks) as \uXXXX; bytes that are not well-formed UTF-8
// become U+FFFD; more, plain text such as "...", follows inside the quotes.
// Takes no memory.
void put_json_string(byte_sink& w, const std::string& text, const char* more = "");

// text as XML character data or attribute value: markup characters escaped,
// every character that shown_name shows as \xHH shown so (C0, DEL, C1, the
// bidirectional controls and marks), and bytes that are not well-formed
// UTF-8, or other characters XML does not allow, replaced by U+FFFD.
std::string xml_text(const std::string& text);
