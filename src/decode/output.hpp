// The decoder's outputs on standard output: the packing as text, as one JSON
// document, or as a drawing, each written as it is made.
#pragma once

#include <string>

#include "answer.hpp"
#include "bound.hpp"
#include "byte_sink.hpp"
#include "instance.hpp"
#include "packing.hpp"

// "2 of 3 bins used, the fewest possible: the capacity bound is 2", or
// "4 of 6 bins used; the capacity bound is 3".
std::string packing_summary(const instance& inst, const packing& p, const capacity_bound& bound);

// One line per listed bin, its name, its loads against its capacities and
// its items, then the summary and the note, if any.
void write_text(byte_sink& w, const instance& inst, const instance_names& names, const packing& p,
                const capacity_bound& bound, const std::string& note);

// The JSON document, in two halves around the lines of its "violations"
// list, which a report writes (report.json = &w) in between. The second
// half gives the packing, or nulls when p is null.
void begin_json(byte_sink& w, const instance& inst, const solver_answer& answer,
                const capacity_bound& bound);
void end_json(byte_sink& w, const instance& inst, const instance_names& names, const packing* p,
              const capacity_bound& bound, bool found_here, std::int64_t violations);
