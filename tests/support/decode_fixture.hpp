// The decoder's fixture, tests/fixtures/decode.in, and what the decoder
// makes of its common answers:
//   bins  bin1 (10, 20), bin2 (10, 20), bin3 (5, 5)
//   items item1 (4, 8), item2 (5, 6), item3 (1, 9), zero (0, 0)
// Variables: bins x1..x3; items 1..4 in bin1 x4..x7, in bin2 x8..x11, in bin3
// x12..x15.
#pragma once

#include <string>

const std::string decoder = PACK2OPB_DECODE_BIN;
const std::string instance_path = std::string(FIXTURE_DIR) + "/decode.in";

// item1 and item2 in bin1, item3 in bin2, zero in bin3, which is unused.
const std::string valid_values = "v x1 x2 -x3 x4 x5 -x6 -x7 -x8 -x9 x10 -x11 -x12 -x13 -x14 x15\n";
// Their packing, its last line saying what the solver claims of it: the
// status, or "" for an answer with no status line.
inline std::string valid_packing_for(const std::string& status) {
    const std::string claim =
        status == "OPTIMUM FOUND" ? "; proved optimal by the solver (s OPTIMUM FOUND)"
        : status.empty()          ? "; not proved optimal by the solver"
                                  : "; not proved optimal by the solver (s " + status + ")";
    return "bin1  9/10  14/20  item1 item2\n"
           "bin2  1/10   9/20  item3\n"
           "bin3   0/5    0/5  unused  zero\n"
           "2 of 3 bins used, the fewest possible: the lower bound is 2 (the capacity bound)" +
           claim + "\n";
}
const std::string valid_packing = valid_packing_for("");

// First fit's packing of the fixture, and the note that marks it.
const std::string first_fit_packing = "bin1  9/10  14/20  item1 item2 zero\n"
                                      "bin2  1/10   9/20  item3\n"
                                      "2 of 3 bins used, the fewest possible: the lower bound "
                                      "is 2 (the capacity bound)\n";
const std::string answered_note = "found by pack2opb-decode; the solver found no packing\n";
