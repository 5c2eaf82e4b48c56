// What the instance proves of the fewest bins before the answer is judged:
// the bounds of its capacities and demands, the pattern bound where no
// packing known meets them, and first fit's packing beside them.
#pragma once

#include "bound/bound.hpp"
#include "bound/pattern_bound.hpp"
#include "decode/inputs.hpp"
#include "decode/packing.hpp"
#include "decode/report.hpp"

struct proof {
    packing_bound bound; // the strongest bound, the pattern bound's where it decides
    // First fit's packing, checked as a solver's would be and its contents
    // listed, beside every outcome: the solver's may use more bins.
    bool first_fit_found = false;
    packing first_fit;
    // The pattern bound's certificate, where it decides the bound.
    bool certified = false;
    bound_certificate certificate;
};

// The bounds of the instance in, first fit's packing, and the pattern bound
// within bound_time seconds (0: none) where it can matter: where no packing
// known, first fit's or the solver's, meets the other bounds. Items that
// fit in no bin are reported.
proof prove_bounds(const decode_input& in, double bound_time, report& rep);
