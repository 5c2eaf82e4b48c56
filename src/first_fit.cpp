#include "first_fit.hpp"

#include <algorithm>
#include <numeric>

#include "numbering.hpp"

namespace {

// 0-based indices ordered by decreasing sum of the two weights, ties in input
// order.
std::vector<std::int64_t> by_decreasing_size(const weight_list& first, const weight_list& second) {
    std::vector<std::int64_t> order(static_cast<std::size_t>(first.size));
    std::iota(order.begin(), order.end(), 0);
    auto size = [&](std::int64_t k) {
        return static_cast<__int128>(weight_at(first, k)) + weight_at(second, k);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int64_t a, std::int64_t b) { return size(a) > size(b); });
    return order;
}

} // namespace

bool first_fit(const instance& inst, std::vector<std::int64_t>& bin_of, std::vector<bool>& used) {
    const std::vector<std::int64_t> bins = by_decreasing_size(inst.capacity1, inst.capacity2);
    const std::vector<std::int64_t> items = by_decreasing_size(inst.demand1, inst.demand2);
    // The bins in that order: their capacities and what they hold so far.
    struct bin_state {
        std::int64_t capacity1, capacity2;
        __int128 load1, load2;
        bool used;
    };
    std::vector<bin_state> state;
    for (std::int64_t i : bins)
        state.push_back({weight_at(inst.capacity1, i), weight_at(inst.capacity2, i), 0, 0, false});
    bin_of.assign(items.size(), 0);
    for (std::int64_t j : items) {
        const std::int64_t d1 = weight_at(inst.demand1, j), d2 = weight_at(inst.demand2, j);
        // The first used bin with room; else the first unused one that the
        // item leaves within 0; else the first one that it opens.
        std::size_t chosen = state.size();
        for (int pass = 0; pass < 3 && chosen == state.size(); ++pass)
            for (std::size_t k = 0; k < state.size(); ++k) {
                bin_state& b = state[k];
                if ((pass == 0) != b.used) continue;
                const __int128 limit1 = pass == 1 ? 0 : b.capacity1;
                const __int128 limit2 = pass == 1 ? 0 : b.capacity2;
                if (b.load1 + d1 <= limit1 && b.load2 + d2 <= limit2) {
                    chosen = k;
                    b.used = b.used || pass == 2;
                    break;
                }
            }
        if (chosen == state.size()) return false;
        state[chosen].load1 += d1;
        state[chosen].load2 += d2;
        bin_of[j] = bins[chosen] + 1;
    }
    used.assign(state.size(), false);
    for (std::size_t k = 0; k < state.size(); ++k) used[bins[k]] = state[k].used;
    return true;
}

solver_answer packing_answer(const instance& inst, const std::vector<std::int64_t>& bin_of,
                             const std::vector<bool>& used) {
    solver_answer answer{"", true, 0, true, {}};
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    for (std::int64_t i = 1; i <= n; ++i)
        if (used[i - 1]) {
            answer.literals.push_back({bin_var(i), true, 0});
            ++answer.objective;
        }
    for (std::int64_t j = 1; j <= m; ++j)
        answer.literals.push_back({assign_var(n, m, bin_of[j - 1], j), true, 0});
    return answer;
}
