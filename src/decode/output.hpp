// The decoder's outputs on standard output, written from the verdict: the
// packing as text, or one JSON document for every outcome, and the lines
// that sum up a packing and a bound. (The drawing is in svg.hpp.)
#pragma once

#include <string>

#include "bound/bound.hpp"
#include "bound/pattern_bound.hpp"
#include "decode/answer.hpp"
#include "decode/inputs.hpp"
#include "decode/judge.hpp"
#include "decode/packing.hpp"
#include "decode/report.hpp"
#include "instance/instance.hpp"
#include "io/byte_sink.hpp"

// "2 of 3 bins used, the fewest possible: the lower bound is 2 (the capacity
// bound)", or "4 of 6 bins used; the lower bound is 3 (items that cannot
// share a bin)"; then, for a packing that the solver gave (claimed), what
// the solver claims of it: "; proved optimal by the solver (s OPTIMUM
// FOUND)", or "; not proved optimal by the solver (s SATISFIABLE)".
std::string packing_summary(const instance& inst, const instance_names& names, const packing& p,
                            const packing_bound& bound, const solver_answer* claimed);

// "the lower bound is 2 (the capacity bound)".
std::string bound_text(const packing_bound& bound, const instance_names& names);

// The bound, or why there is no packing at all.
std::string bound_summary(const packing_bound& bound, const instance_names& names);

// Why no packing exists, for a bound that is not possible.
std::string no_packing_reason(const packing_bound& bound, const instance_names& names);

// Why no packing is shown: the solver's status, or the answer's fault.
std::string no_packing_heading(const solver_answer& answer, bool readable);

// The last line of a printed packing: its summary (packing_summary), with
// the solver's claim where the packing is the solver's.
std::string verdict_summary(const decode_input& in, const verdict& v);

// The text output: one line per listed bin, its name, its loads against its
// capacities ("3/10", or "3/10 cores" where the resources are named) and
// its items, then the summary and the verdict's notes, if any; where no
// packing is printed, the one line of the bound or of why no packing
// exists.
void write_text(byte_sink& w, const decode_input& in, const verdict& v);

// The JSON document, for every outcome, all of it known before its first
// byte is written. Writes it without taking any memory, so that running out
// of it can never cut a document short.
void write_json(byte_sink& w, const decode_input& in, const kept_report& kept, const verdict& v);
