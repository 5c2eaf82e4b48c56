// The verdict on a solver's answer: its outcome and exit status, the packing
// printed and whose it is, and the lines that go with it, judged from the
// inputs and what the instance proves. Every output is written from it.
#pragma once

#include <string>

#include "decode/exit_status.hpp"
#include "decode/inputs.hpp"
#include "decode/packing.hpp"
#include "decode/prove.hpp"
#include "decode/report.hpp"
#include "verdict/outcome.hpp"

struct verdict {
    outcome result = outcome::valid;
    decode_exit status = decode_exit::valid;
    // The packing printed, the solver's or first fit's (found_here), where
    // printed is set; its contents are listed.
    bool printed = false;
    bool found_here = false;
    packing p;
    // The line under the packing: that the solver did not claim it, or
    // that the decoder found it; and another where first fit beats the
    // solver's packing. "" for none.
    std::string note;
    std::string first_fit_note;
    // Why the answer is malformed, "" where it reads; the line on another
    // instance's answer, "" for none.
    std::string malformed;
    std::string hint;
    // The bounds, first fit's packing and the pattern bound's certificate.
    proof proved;
};

// Judges the answer of in, in this order: the harness's fault (a malformed
// answer, or one with no solver output, or with a claim and no values), a
// claim of no solution (first fit's second opinion), no values (first fit
// answers if it can), another instance's answer, then the values, checked
// against the instance and the solver's claim. Every line it finds goes to
// rep as it is found; the malformed answer's message and the hint go to
// standard error alone, for the documents have fields of their own for
// them.
verdict judge(const decode_input& in, proof proved, report& rep);
