// First fit's packing, in each of its orders of the items.
#include "decode/first_fit.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// The largest weight of a list, at least 1: what relative demands are
// measured against.
std::int64_t largest_of(const weight_list& w) {
    std::int64_t largest = 1;
    for (std::int64_t k = 0; k < w.size; ++k) largest = std::max(largest, weight_at(w, k));
    return largest;
}

// 0-based indices ordered by decreasing size, ties in input order: the sum
// of the two weights, or their relative sizes, each weight against the
// other resource's scale (w1 / s1 against w2 / s2 is w1 s2 against w2 s1,
// exact in 128 bits).
std::vector<std::int64_t> by_decreasing_size(const weight_list& first, const weight_list& second,
                                             fit_order by = fit_order::demand_sum,
                                             std::int64_t scale1 = 1, std::int64_t scale2 = 1) {
    std::vector<__int128> size(static_cast<std::size_t>(first.size));
    for (std::int64_t k = 0; k < first.size; ++k) {
        const __int128 a = weight_at(first, k), b = weight_at(second, k);
        switch (by) {
        case fit_order::demand_sum:
            size[k] = a + b;
            break;
        case fit_order::larger_relative:
            size[k] = std::max(a * scale2, b * scale1);
            break;
        case fit_order::relative_sum:
            size[k] = a * scale2 + b * scale1;
            break;
        }
    }
    std::vector<std::int64_t> order(size.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int64_t a, std::int64_t b) { return size[a] > size[b]; });
    return order;
}

// The bins in that order, with what they hold so far.
struct bin_state {
    std::int64_t capacity1, capacity2;
    __int128 load1, load2;
    bool used;
};

// The three ways a bin can take an item, each a pair of rooms that must
// reach the item's demands: a used bin's room within its capacities; an
// unused bin's room within 0; an unused bin's room within its capacities.
// Each is also the kind's index in a node's rooms, in this order.
enum class fit_kind { used_room, unused_zero_room, unused_room };
constexpr int fit_kinds = 3;

constexpr int kind_index(fit_kind k) {
    return static_cast<int>(k);
}

constexpr std::int64_t no_room = std::numeric_limits<std::int64_t>::min();

std::int64_t clamped(__int128 v) {
    if (v > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (v < no_room) return no_room;
    return static_cast<std::int64_t>(v);
}

// A segment tree over the bins in order: each node holds, per kind and
// resource, the largest room below it (clamped to 64 bits, which keeps "no
// room below for this demand" true), so the first bin with room for both
// demands is found by descending where both can be met.
struct fit_tree {
    std::size_t leaves;
    std::vector<std::int64_t> rooms; // node * 6 + kind * 2 + resource
};

__int128 exact_room(const bin_state& b, int kind, int resource) {
    const __int128 load = resource == 0 ? b.load1 : b.load2;
    const __int128 capacity = resource == 0 ? b.capacity1 : b.capacity2;
    return kind == kind_index(fit_kind::unused_zero_room) ? -load : capacity - load;
}

bool takes(const bin_state& b, int kind, std::int64_t d1, std::int64_t d2) {
    if ((kind == kind_index(fit_kind::used_room)) != b.used) return false;
    return exact_room(b, kind, 0) >= d1 && exact_room(b, kind, 1) >= d2;
}

void set_leaf(fit_tree& t, std::size_t k, const bin_state& b) {
    std::int64_t* room = &t.rooms[(t.leaves + k) * 6];
    for (int kind = 0; kind < fit_kinds; ++kind)
        for (int r = 0; r < 2; ++r)
            room[kind * 2 + r] = (kind == kind_index(fit_kind::used_room)) == b.used
                                     ? clamped(exact_room(b, kind, r))
                                     : no_room;
}

// A node's rooms from its two children's.
void combine(fit_tree& t, std::size_t node) {
    for (int f = 0; f < 6; ++f)
        t.rooms[node * 6 + f] =
            std::max(t.rooms[2 * node * 6 + f], t.rooms[(2 * node + 1) * 6 + f]);
}

void update_above(fit_tree& t, std::size_t k) {
    for (std::size_t node = (t.leaves + k) / 2; node >= 1; node /= 2) combine(t, node);
}

// The first bin at or below node that takes the item in the given kind, or
// -1.
std::int64_t first_taker(const fit_tree& t, const std::vector<bin_state>& state, std::size_t node,
                         int kind, std::int64_t d1, std::int64_t d2) {
    if (t.rooms[node * 6 + kind * 2] < d1 || t.rooms[node * 6 + kind * 2 + 1] < d2) return -1;
    if (node >= t.leaves) {
        const std::size_t k = node - t.leaves;
        return k < state.size() && takes(state[k], kind, d1, d2) ? static_cast<std::int64_t>(k)
                                                                 : -1;
    }
    const std::int64_t left = first_taker(t, state, 2 * node, kind, d1, d2);
    return left >= 0 ? left : first_taker(t, state, 2 * node + 1, kind, d1, d2);
}

} // namespace

bool first_fit(const instance& inst, packing& p, fit_order order) {
    const std::vector<std::int64_t> bins = by_decreasing_size(inst.capacity1, inst.capacity2);
    const std::vector<std::int64_t> items = by_decreasing_size(
        inst.demand1, inst.demand2, order, largest_of(inst.capacity1), largest_of(inst.capacity2));
    std::vector<bin_state> state;
    state.reserve(bins.size());
    for (std::int64_t i : bins)
        state.push_back({weight_at(inst.capacity1, i), weight_at(inst.capacity2, i), 0, 0, false});

    fit_tree t{1, {}};
    while (t.leaves < state.size()) t.leaves *= 2;
    t.rooms.assign(2 * t.leaves * 6, no_room);
    for (std::size_t k = 0; k < state.size(); ++k) set_leaf(t, k, state[k]);
    for (std::size_t node = t.leaves - 1; node >= 1; --node) combine(t, node);

    p.bin_of.assign(items.size(), 0);
    for (std::int64_t j : items) {
        const std::int64_t d1 = weight_at(inst.demand1, j), d2 = weight_at(inst.demand2, j);
        std::int64_t chosen = -1;
        int kind = 0;
        for (; kind < fit_kinds; ++kind)
            if ((chosen = first_taker(t, state, 1, kind, d1, d2)) >= 0) break;
        if (chosen < 0) return false;
        bin_state& b = state[chosen];
        if (kind == kind_index(fit_kind::unused_room)) b.used = true;
        b.load1 += d1;
        b.load2 += d2;
        set_leaf(t, static_cast<std::size_t>(chosen), b);
        update_above(t, static_cast<std::size_t>(chosen));
        p.bin_of[j] = bins[chosen] + 1;
    }
    p.used.assign(state.size(), 0);
    for (std::size_t k = 0; k < state.size(); ++k) p.used[bins[k]] = state[k].used;
    return true;
}

bool best_first_fit(const instance& inst, packing& p) {
    bool found = false;
    for (fit_order order : fit_orders) {
        packing tried;
        if (!first_fit(inst, tried, order)) continue;
        tried.bins_used = 0;
        for (unsigned char u : tried.used) tried.bins_used += u;
        if (!found || tried.bins_used < p.bins_used) p = std::move(tried);
        found = true;
    }
    return found;
}
