// A solver's answer read back as a packing of the instance, and checked
// against everything the model requires of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "answer.hpp"
#include "instance.hpp"

struct bin_content {
    bool used;                       // the bin's variable is true
    __int128 load1, load2;           // the demands of the items placed in it
    std::vector<std::int64_t> items; // 1-based, in input order
};

struct packing {
    std::vector<bin_content> bins; // one per bin, in input order
    std::int64_t bins_used;
};

// Decodes the answer's literals by the model's variable numbering and checks
// them: every index within 1 to n(m+1), no variable both true and false,
// every item in exactly one bin, every bin's loads within its capacities when
// it is used and within 0 when not, and the last objective value equal to the
// number of bins used. Each violation is one line in violations, naming bins
// and items by name; the packing is only meaningful when there are none.
void decode_packing(const instance& inst, const instance_names& names, const solver_answer& answer,
                    packing& result, std::vector<std::string>& violations);

std::string int128_decimal(__int128 v);
