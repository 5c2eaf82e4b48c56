// A packing drawn as one SVG document: a column per listed bin, each with a
// bar per resource as tall as the bin's capacity, filled by the bin's items
// stacked in input order. Pieces thinner than a pixel are drawn merged, a
// drawing too large for a viewer's surface is scaled down to fit, and one of
// more elements than a viewer loads draws the bins that fit, so that any
// packing gives a document that renders. Names are XML text: characters
// that could steer a terminal or reorder text are shown as \xHH, as in the
// text output, and bytes that are not UTF-8, and the few other characters
// that XML 1.0 cannot hold, as U+FFFD. Where no packing is printed, a small
// drawing of why not stands in its place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "decode/inputs.hpp"
#include "decode/judge.hpp"
#include "decode/packing.hpp"
#include "decode/report.hpp"
#include "instance/instance.hpp"
#include "io/byte_sink.hpp"

// The largest side, in pixels, that the drawing is given.
constexpr double max_drawing_side = 32767;
// The most elements that the drawing holds: viewers load a limited number
// (rsvg-convert a million), so the bins drawn are as many, in order, as fit,
// and the heading says how many of them are.
constexpr std::size_t max_drawing_elements = 900000;

// Writes the drawing of p, whose contents are listed, as it is made. caption
// is its heading line, such as "2 of 3 bins used", and notes the lines
// written under it, such as warnings about the input.
void write_svg(byte_sink& w, const instance& inst, const instance_names& names, const packing& p,
               const std::string& caption, const std::vector<std::string>& notes);

// Where no packing is printed: a small drawing of its heading lines (why
// there is none, the bound) and the report's lines.
void write_svg_notice(byte_sink& w, const std::vector<std::string>& heading,
                      const std::vector<std::string>& lines);

// The verdict drawn: its packing, headed by its summary and notes, with the
// report's lines under the heading; or, where no packing is printed, the
// notice of why not, the bound, and the malformed answer's message and the
// hint where there are.
void draw_verdict(byte_sink& w, const decode_input& in, const kept_report& kept, const verdict& v);
