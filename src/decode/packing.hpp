// A solver's answer read back as a packing of the instance, and checked
// against everything the model requires of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode/answer.hpp"
#include "decode/report.hpp"
#include "instance/instance.hpp"

struct packing {
    std::vector<unsigned char> used;    // per bin: its variable is true
    std::vector<__int128> load1, load2; // per bin: the demands of the items placed in it
    std::vector<std::int64_t> bin_of;   // per item: its bin, 0 when in none, -1 in several
    std::int64_t bins_used = 0;
    // Filled by list_contents: bin i holds items[first[i-1] .. first[i]-1],
    // 1-based, in input order.
    std::vector<std::int64_t> first, items;
};

// Decodes the answer's values by the model's variable numbering and checks
// them, reporting each violation in this order: literals out of range 1 to
// n(m+1) (in the answer's order, with its name and line), variables given
// both true and false, items in no bin or in several, loads beyond a used
// bin's capacities or beyond 0 in a bin that is not used, and a last
// objective value other than the number of bins used; of each kind the first
// few, then how many more. Returns the number of violations; the packing is
// only meaningful when there are none. highest_given is the highest variable
// in range that the answer gives a value, 0 for none.
std::int64_t decode_packing(const instance& inst, const instance_names& names,
                            const solver_answer& answer, const std::string& answer_name,
                            packing& result, report& rep, std::int64_t& highest_given);

// The same checks for a packing given as used and bin_of, such as one found
// without a solver: every item in a bin, and the loads, which it sets.
std::int64_t check_packing(const instance& inst, const instance_names& names, packing& p,
                           report& rep);

// Lists each bin's items from bin_of, for a packing that passed.
void list_contents(const instance& inst, packing& p);

// Whether a bin is shown: it is used or holds items.
inline bool listed(const packing& p, std::int64_t i) {
    return p.used[i - 1] || p.first[i] > p.first[i - 1];
}

std::string int128_decimal(__int128 v);
