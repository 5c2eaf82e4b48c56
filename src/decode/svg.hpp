// A packing drawn as one SVG document: a column per listed bin, each with a
// bar per resource as tall as the bin's capacity, filled by the bin's items
// stacked in input order. Pieces thinner than a pixel are drawn merged, and
// a drawing too large for a viewer's surface is scaled down to fit, so that
// any packing gives a document that renders.
#pragma once

#include <string>

#include "instance.hpp"
#include "opb_writer.hpp"
#include "packing.hpp"

// The largest side, in pixels, that the drawing is given.
constexpr double max_drawing_side = 32767;

// Writes the drawing of p, whose contents are listed, as it is made. caption
// is its heading line, such as "2 of 3 bins used".
void write_svg(opb_writer& w, const instance& inst, const instance_names& names, const packing& p,
               const std::string& caption);
