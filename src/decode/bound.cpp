#include "bound.hpp"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The fewest of the largest capacities that reach total; -1 if all of them
// do not. 0 for a total of at most 0.
std::int64_t fewest_reaching(const weight_list& capacity, __int128 total, __int128& all) {
    std::vector<std::int64_t> largest = weight_vector(capacity);
    std::sort(largest.begin(), largest.end(), std::greater<std::int64_t>());
    all = 0;
    for (std::int64_t c : largest) all += c;
    if (total <= 0) return 0;
    __int128 sum = 0;
    for (std::size_t k = 0; k < largest.size(); ++k) {
        sum += largest[k];
        if (sum >= total) return static_cast<std::int64_t>(k + 1);
    }
    return -1;
}

} // namespace

capacity_bound bins_lower_bound(const instance& inst) {
    capacity_bound b{true, 0, 0, {inst.demand1.total, inst.demand2.total}, {0, 0}};
    const weight_list* capacity[2] = {&inst.capacity1, &inst.capacity2};
    for (int r = 0; r < 2; ++r) {
        std::int64_t k = fewest_reaching(*capacity[r], b.total[r], b.all_capacity[r]);
        if (k < 0 && b.possible) {
            b.possible = false;
            b.short_resource = r + 1;
        }
        b.bins = std::max(b.bins, k);
    }
    return b;
}
