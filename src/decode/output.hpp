// The decoder's outputs on standard output: the packing as text, or one JSON
// document for every outcome. (The drawing is in svg.hpp.)
#pragma once

#include <string>
#include <vector>

#include "bound/bound.hpp"
#include "bound/pattern_bound.hpp"
#include "decode/answer.hpp"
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

// One line per listed bin, its name, its loads against its capacities and
// its items, then the summary and the note, if any.
void write_text(byte_sink& w, const instance& inst, const instance_names& names, const packing& p,
                const std::string& summary, const std::string& note);

// Text after the last item of the instance, which nothing reads: the line
// it starts on, 0 when there is none, and its first bytes, up to what a
// message shows, with "..." after them when the line goes on.
struct instance_tail {
    std::int64_t line = 0;
    std::string text;
};

// What the JSON document says, all of it known before its first byte is
// written.
struct json_summary {
    const char* outcome;              // valid, violations, refuted, malformed, no_solution
    const std::string* instance_path; // the operands as given, "-" for standard input
    const std::string* answer_path;
    const solver_answer* answer;
    const packing_bound* bound;
    const std::string* malformed;          // the message, or null when the answer is readable
    const std::vector<std::string>* lines; // the report's violations
    const std::vector<std::string>* notes; // the report's other lines
    const report* rep;
    const instance_tail* tail;
    const std::string* hint;              // another instance's answer?, or null
    const packing* p;                     // the packing printed, or null
    bool found_here;                      // p is first fit's
    std::int64_t first_fit_bins;          // the bins of first fit's packing, -1 when it finds none
    const bound_certificate* certificate; // the pattern bound's, where it decides; or null
};

// Writes the document without taking any memory, so that running out of it
// can never cut a document short.
void write_json(byte_sink& w, const instance& inst, const instance_names& names,
                const json_summary& s);
