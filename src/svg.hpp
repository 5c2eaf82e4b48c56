// A packing drawn as one SVG document: a column per listed bin, each with a
// bar per resource as tall as the bin's capacity, filled by the bin's items
// stacked in input order.
#pragma once

#include <string>

#include "instance.hpp"
#include "packing.hpp"

// caption is the document's heading line, such as "2 of 3 bins used".
std::string svg_output(const instance& inst, const instance_names& names, const packing& p,
                       const std::string& caption);

// text as XML character data or attribute value: markup characters escaped,
// and bytes that are not well-formed UTF-8, or characters XML does not
// allow, replaced by U+FFFD.
std::string xml_text(const std::string& text);
