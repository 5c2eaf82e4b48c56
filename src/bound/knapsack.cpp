// The knapsack's two entries: the search of states
// (bound/sparse_knapsack.hpp) or the dynamic programme over the loads
// (bound/loads_programme.hpp), whichever the budget and their costs
// choose.
#include "bound/knapsack.hpp"

#include <algorithm>
#include <utility>

#include "bound/loads_programme.hpp"
#include "bound/sparse_knapsack.hpp"

namespace {

// The shapes with a resource left out where the other implies it: where
// every shape of some value within the first capacity demands of the
// second at most its share of the first (d2 * c1 <= d1 * c2), any set
// within the first capacity is within the second, as when a one-resource
// instance gives each item the same demand twice. The knapsack is the
// same without it, and the dynamic programme has one dimension fewer.
template <typename V>
std::vector<shape> without_implied(const std::vector<shape>& shapes, const std::vector<V>& value,
                                   const bin_type& bin) {
    bool implied[2] = {bin.c1 > 0, bin.c2 > 0}; // the second by the first, the first by the second
    // A shape beyond the capacity kept can be left as it is; one beyond
    // the capacity left out breaks the rule, as it must.
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const shape& sh = shapes[s];
        if (value[s] <= 0) continue;
        const __int128 second = static_cast<__int128>(sh.d2) * bin.c1,
                       first = static_cast<__int128>(sh.d1) * bin.c2;
        if (sh.d1 <= bin.c1) implied[0] = implied[0] && second <= first;
        if (sh.d2 <= bin.c2) implied[1] = implied[1] && first <= second;
    }
    std::vector<shape> flat = shapes;
    for (shape& sh : flat) {
        if (implied[0])
            sh.d2 = 0;
        else if (implied[1])
            sh.d1 = 0;
    }
    return flat;
}

// The search of states, with the others where they are asked for: the
// pricing's, in doubles, seeks only sets above `above`; the
// certificate's, in integers, the best value itself.
sparse_answer<double> by_states(const std::vector<shape>& shapes, const std::vector<double>& value,
                                const bin_type& bin, double states, double above,
                                std::vector<std::vector<std::int64_t>>* others) {
    sparse_answer<double> a = sparse_knapsack(shapes, value, bin, states, above);
    if (others) *others = std::move(a.others);
    return a;
}
sparse_answer<std::int64_t> by_states(const std::vector<shape>& shapes,
                                      const std::vector<std::int64_t>& value, const bin_type& bin,
                                      double states, std::int64_t,
                                      std::vector<std::vector<std::int64_t>>*) {
    return sparse_knapsack(shapes, value, bin, states);
}

// A knapsack's answer, whichever way it took: the best value found, its
// set, an upper bound of the best value of all, and whether that bound is
// the best value itself (or, in the pricing, proves that no set passes
// `above`).
template <typename V> struct knapsack_answer {
    V value, bound;
    bool exact;
    std::vector<std::int64_t> taken;
};

// Whether the knapsack is in two resources: a shape of some value that
// demands both. There the search's states grow with both loads, and the
// programme, where its cost is no more than the search's budget, runs
// first.
template <typename V> bool in_two(const std::vector<shape>& shapes, const std::vector<V>& value) {
    for (std::size_t s = 0; s < shapes.size(); ++s)
        if (value[s] > 0 && shapes[s].d1 > 0 && shapes[s].d2 > 0) return true;
    return false;
}

// Where the exact programme costs less than this many steps, about ten
// microseconds, it runs before any search: its cost is known, and it
// finds the others at no cost.
constexpr double quick_steps = 1e4;
// A state of the search's budget costs about as much as this many steps
// of the programme (about 20 ns against 0.4: bench/knapsack_bench); a
// search cut short is run again with this many times its states.
constexpr double steps_per_state = 50, states_after_cut = 8;

// Exactly where the budget allows: by the exact programme where it is
// quick, else by the search of states within the budget's states, else by
// the exact programme where it fits in the exact steps (with others,
// where asked) and the search's next run would cost more. Cut short, the
// smaller of the search's bound and a coarse programme's, rounded down, in
// the bound steps (none: the search's alone).
template <typename V>
knapsack_answer<V> exact_or_bounded(const std::vector<shape>& shapes, const std::vector<V>& value,
                                    const bin_type& bin, const knapsack_budget& budget,
                                    const loads_ask<V>& exact, knapsack_room* room) {
    knapsack_answer<V> a;
    a.exact = true;
    const double quick = std::min(
        in_two(shapes, value) ? budget.states * steps_per_state : quick_steps, budget.exact_steps);
    if (by_loads_fits(shapes, value, bin, quick)) {
        a.value = a.bound = knapsack_by_loads(shapes, value, bin, exact, room, a.taken);
        return a;
    }
    sparse_answer<V> s = by_states(shapes, value, bin, budget.states, exact.above, exact.others);
    a.value = s.value;
    a.bound = s.bound;
    a.taken = std::move(s.taken);
    if (s.exact) return a;
    // The exact programme next, where it takes no more than the search
    // would with a few times its states, as a pricing cut short runs it
    // again.
    const double next_search = s.states * states_after_cut * steps_per_state;
    if (by_loads_fits(shapes, value, bin, std::min(budget.exact_steps, next_search))) {
        if (exact.others) exact.others->clear();
        a.value = a.bound = knapsack_by_loads(shapes, value, bin, exact, room, a.taken);
        return a;
    }
    a.exact = false;
    if (budget.bound_steps <= 0) return a;
    const loads_ask<V> coarse{coarse_unit(shapes, value, bin, budget.bound_steps), rounding::down,
                              nullptr, V(0)};
    std::vector<std::int64_t> unused;
    const V upper = knapsack_by_loads(shapes, value, bin, coarse, room, unused);
    a.bound = std::max(a.value, std::min(a.bound, upper));
    return a;
}

} // namespace

priced_sets price_knapsack(const std::vector<shape>& all_shapes, const std::vector<double>& value,
                           const bin_type& bin, const knapsack_budget& budget, double above,
                           knapsack_room& room) {
    const std::vector<shape> shapes = without_implied(all_shapes, value, bin);
    priced_sets p;
    const loads_ask<double> exact{load_unit{}, rounding::up, &p.others, above};
    knapsack_answer<double> a = exact_or_bounded(shapes, value, bin, budget, exact, &room);
    p.value = a.value;
    p.bound = a.bound;
    p.exact = a.exact;
    p.best = std::move(a.taken);
    return p;
}

knapsack_bound knapsack_upper_bound(const std::vector<shape>& all_shapes,
                                    const std::vector<std::int64_t>& value, const bin_type& bin,
                                    const knapsack_budget& budget) {
    const std::vector<shape> shapes = without_implied(all_shapes, value, bin);
    const loads_ask<std::int64_t> exact{load_unit{}, rounding::up, nullptr, 0};
    const knapsack_answer<std::int64_t> a =
        exact_or_bounded(shapes, value, bin, budget, exact, nullptr);
    return {a.bound, a.exact};
}
