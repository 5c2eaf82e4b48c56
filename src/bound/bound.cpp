// The capacity, L2 and incompatibility bounds, computed from the instance
// alone.
#include "bound/bound.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

const char* const kind_names[bound_kinds] = {"capacity", "l2_first_resource", "l2_second_resource",
                                             "incompatible_items", "patterns"};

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

// ceil(a / b) for b > 0.
__int128 ceil_div(__int128 a, __int128 b) {
    return a <= 0 ? -((-a) / b) : (a + b - 1) / b;
}

// L2 on resource r where its proof holds, else -1.
std::int64_t l2_where_sound(const weight_list& capacities, const weight_list& demands) {
    const std::vector<std::int64_t> c = weight_vector(capacities);
    if (c.empty() || c[0] <= 0) return -1;
    for (std::int64_t v : c)
        if (v != c[0]) return -1;
    std::vector<std::int64_t> sizes = weight_vector(demands);
    for (std::int64_t w : sizes)
        if (w < 0) return -1;
    return l2_bound(std::move(sizes), c[0]);
}

// Whether an item's demand is negative, which voids the proofs that count
// on room only ever being taken.
bool has_negative_demand(const instance& inst) {
    for (std::int64_t j = 1; j <= inst.item_count; ++j) {
        const item_record d = item_at(inst, j);
        if (d.demand1 < 0 || d.demand2 < 0) return true;
    }
    return false;
}

// The bins, reduced to those no other bin holds at least as much of both
// resources as: by first capacity ascending, and then second descending.
std::vector<bin_record> capacity_frontier(const instance& inst) {
    std::vector<bin_record> bins;
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) bins.push_back(bin_at(inst, i));
    std::sort(bins.begin(), bins.end(), [](const bin_record& a, const bin_record& b) {
        return a.capacity1 != b.capacity1 ? a.capacity1 > b.capacity1 : a.capacity2 > b.capacity2;
    });
    std::vector<bin_record> frontier; // built from the largest first capacity down
    for (const bin_record& b : bins)
        if (frontier.empty() || b.capacity2 > frontier.back().capacity2) frontier.push_back(b);
    std::reverse(frontier.begin(), frontier.end());
    return frontier;
}

// Whether some bin holds demands (d1, d2): among the bins whose first
// capacity is enough, the one with the smallest has the most of the second.
bool fits_some_bin(const std::vector<bin_record>& frontier, __int128 d1, __int128 d2) {
    auto at = std::lower_bound(frontier.begin(), frontier.end(), d1,
                               [](const bin_record& b, __int128 v) { return b.capacity1 < v; });
    return at != frontier.end() && at->capacity2 >= d2;
}

// Demands of both resources, as sums of them may need.
struct demand_pair {
    __int128 d1, d2;
};

// The most members that the set keeps as witnesses before it merges them.
constexpr std::size_t max_witnesses = 64;

// A set of items no two of which fit together in any bin, built greedily in
// the given order. An item joins when it fits together with none of the
// witnesses: demands that each member holds at least as much of, resource
// by resource, so that it then fits together with no member either. The
// witnesses are the members that hold no more than another of both, up to
// max_witnesses of them; past that, the least demands of all the members,
// taken resource by resource. Returns the set's size.
std::int64_t incompatible_set(const instance& inst, const std::vector<bin_record>& frontier,
                              const std::vector<std::int64_t>& order) {
    std::int64_t size = 0;
    std::vector<demand_pair> witnesses;
    for (std::int64_t j : order) {
        const item_record d = item_at(inst, j);
        if (d.demand1 == 0 && d.demand2 == 0) continue; // could lie in an unused bin
        bool joins = true;
        for (const demand_pair& w : witnesses)
            joins = joins && !fits_some_bin(frontier, w.d1 + d.demand1, w.d2 + d.demand2);
        if (!joins) continue;
        ++size;
        const demand_pair item{d.demand1, d.demand2};
        bool covered = false; // a witness holds no more than the item of both
        for (const demand_pair& w : witnesses)
            covered = covered || (w.d1 <= item.d1 && w.d2 <= item.d2);
        if (covered) continue;
        witnesses.erase(std::remove_if(witnesses.begin(), witnesses.end(),
                                       [&](const demand_pair& w) {
                                           return w.d1 >= item.d1 && w.d2 >= item.d2;
                                       }),
                        witnesses.end());
        witnesses.push_back(item);
        if (witnesses.size() > max_witnesses) {
            demand_pair least = witnesses[0];
            for (const demand_pair& w : witnesses) {
                least.d1 = std::min(least.d1, w.d1);
                least.d2 = std::min(least.d2, w.d2);
            }
            witnesses.assign(1, least);
        }
    }
    return size;
}

// The incompatibility bound where its proof holds, else -1: the largest of
// the sets found from the largest items by first demand, by second demand,
// and by both, each taken relative to the largest capacity of its resource.
std::int64_t incompatible_where_sound(const instance& inst) {
    const std::int64_t m = inst.item_count;
    if (has_negative_demand(inst)) return -1;
    if (m == 0) return 0;
    const std::vector<bin_record> frontier = capacity_frontier(inst);
    double largest[2] = {1, 1};
    for (const bin_record& b : frontier) {
        largest[0] = std::max(largest[0], static_cast<double>(b.capacity1));
        largest[1] = std::max(largest[1], static_cast<double>(b.capacity2));
    }
    std::vector<std::int64_t> order(static_cast<std::size_t>(m));
    std::int64_t best = 0;
    for (int key = 0; key < 3; ++key) {
        std::vector<double> size(static_cast<std::size_t>(m));
        for (std::int64_t j = 1; j <= m; ++j) {
            const item_record d = item_at(inst, j);
            const double s1 = static_cast<double>(d.demand1) / largest[0];
            const double s2 = static_cast<double>(d.demand2) / largest[1];
            size[j - 1] = key == 0 ? s1 : key == 1 ? s2 : s1 + s2;
            order[j - 1] = j;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::int64_t a, std::int64_t b) { return size[a - 1] > size[b - 1]; });
        best = std::max(best, incompatible_set(inst, frontier, order));
    }
    return best;
}

} // namespace

std::vector<std::int64_t> items_fitting_no_bin(const instance& inst) {
    std::vector<std::int64_t> unfit;
    const std::int64_t m = inst.item_count;
    if (has_negative_demand(inst)) return unfit;
    const std::vector<bin_record> frontier = capacity_frontier(inst);
    for (std::int64_t j = 1; j <= m; ++j) {
        const item_record d = item_at(inst, j);
        // An item of no demand lies in any bin that is not used.
        const bool nothing = d.demand1 == 0 && d.demand2 == 0 && inst.bin_count > 0;
        if (!nothing && !fits_some_bin(frontier, d.demand1, d.demand2)) unfit.push_back(j);
    }
    return unfit;
}

std::int64_t l2_bound(std::vector<std::int64_t> sizes, std::int64_t c) {
    // For a threshold k, 0 <= k <= c/2: the items above c - k each take a
    // bin of their own, so do those above c/2, and the items from k to c/2
    // must fit in the room the latter leave, or open more bins. Only
    // thresholds that are sizes (and 0) give new values; each is counted
    // with binary searches over the sorted sizes and their prefix sums.
    std::sort(sizes.begin(), sizes.end());
    const std::size_t m = sizes.size();
    std::vector<__int128> prefix(m + 1, 0);
    for (std::size_t k = 0; k < m; ++k) prefix[k + 1] = prefix[k] + sizes[k];
    // The first index whose size is above v, or at least v.
    auto above = [&](__int128 v) {
        return static_cast<std::size_t>(
            std::upper_bound(sizes.begin(), sizes.end(), v,
                             [](__int128 x, std::int64_t s) { return x < s; }) -
            sizes.begin());
    };
    auto at_least = [&](__int128 v) {
        return static_cast<std::size_t>(
            std::lower_bound(sizes.begin(), sizes.end(), v,
                             [](std::int64_t s, __int128 x) { return s < x; }) -
            sizes.begin());
    };
    const std::size_t half = above(c / 2); // sizes[half..] are above c/2
    __int128 best = 0;
    for (std::size_t t = 0; t <= half; ++t) {
        const __int128 k = t == 0 ? 0 : sizes[t - 1];
        if (t > 1 && sizes[t - 1] == sizes[t - 2]) continue; // the same threshold again
        const std::size_t big = above(c - k);                // J1 = [big, m)
        const std::size_t from = at_least(k);                // J3 = [from, half)
        const __int128 j1 = static_cast<__int128>(m - big);
        const __int128 j2 = static_cast<__int128>(big - half);
        const __int128 room = j2 * c - (prefix[big] - prefix[half]);
        const __int128 rest = prefix[half] - prefix[from];
        const __int128 l = j1 + j2 + std::max<__int128>(0, ceil_div(rest - room, c));
        best = std::max(best, l);
    }
    return static_cast<std::int64_t>(best);
}

packing_bound bins_lower_bound(const instance& inst) {
    packing_bound b{true,
                    0,
                    false,
                    0,
                    bound_kind::capacity,
                    {-1, -1, -1, -1, -1},
                    {inst.demand1.total, inst.demand2.total},
                    {0, 0},
                    {}};
    const weight_list* capacities[2] = {&inst.capacity1, &inst.capacity2};
    const weight_list* demands[2] = {&inst.demand1, &inst.demand2};
    std::int64_t reaching = 0;
    for (int r = 0; r < 2; ++r) {
        const std::int64_t k = fewest_reaching(*capacities[r], b.total[r], b.all_capacity[r]);
        if (k < 0 && b.possible) {
            b.possible = false;
            b.short_resource = r + 1;
        }
        reaching = std::max(reaching, k);
    }
    b.by_kind[kind_index(bound_kind::capacity)] = reaching;
    b.by_kind[kind_index(bound_kind::l2_first_resource)] =
        l2_where_sound(*capacities[0], *demands[0]);
    b.by_kind[kind_index(bound_kind::l2_second_resource)] =
        l2_where_sound(*capacities[1], *demands[1]);
    b.by_kind[kind_index(bound_kind::incompatible_items)] = incompatible_where_sound(inst);
    b.bins = reaching;
    for (int k = 1; k < kind_index(bound_kind::patterns); ++k)
        if (b.by_kind[k] > b.bins) {
            b.bins = b.by_kind[k];
            b.decided_by = static_cast<bound_kind>(k);
        }
    b.unfit = items_fitting_no_bin(inst);
    if (!b.unfit.empty()) b.possible = false;
    if (b.possible && b.bins > inst.bin_count) {
        b.possible = false;
        b.too_few_bins = true;
    }
    return b;
}

const char* bound_kind_name(bound_kind k) {
    return kind_names[kind_index(k)];
}
