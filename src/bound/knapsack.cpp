// The knapsack of the pattern bound, by the search of states
// (bound/sparse_knapsack.hpp) and by dynamic programmes over the loads,
// exact or in coarser units, and its two entries.
#include "bound/knapsack.hpp"

#include "bound/sparse_knapsack.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// The most cells of a dynamic programme: 32 MB of doubles, whatever the
// steps allow, so that a bin of one huge capacity asks for no more.
constexpr double max_cells = 4e6;

// The bin's capacities as far as they can matter: no more than the shapes
// of some value demand together. A resource that no item demands, as in a
// one-resource instance, adds no dimension to the dynamic programme.
template <typename V>
bin_type room_that_matters(const std::vector<shape>& shapes, const std::vector<V>& value,
                           const bin_type& bin) {
    __int128 total1 = 0, total2 = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        if (value[s] <= 0) continue;
        total1 += static_cast<__int128>(shapes[s].d1) * shapes[s].count;
        total2 += static_cast<__int128>(shapes[s].d2) * shapes[s].count;
    }
    return {static_cast<std::int64_t>(std::min<__int128>(bin.c1, total1)),
            static_cast<std::int64_t>(std::min<__int128>(bin.c2, total2))};
}

// The unit of the loads, per resource, in a dynamic programme: 1 where it
// is exact; coarser where the capacities are large. With each demand
// rounded up to whole units, a set within the capacity in whole units
// fits in full; with each rounded down, a set that fits in full is within
// it, so that the best value there bounds the exact one.
struct load_unit {
    std::int64_t u1 = 1, u2 = 1;
};
enum class rounding { up, down };

// A demand in whole units, rounded as asked.
std::int64_t in_units(std::int64_t d, std::int64_t u, rounding way) {
    return way == rounding::up ? (d + u - 1) / u : d / u;
}

// The most items of a demand above 0 in the resource that fit together in
// its capacity, the smallest first: rounding each up to a unit adds less
// than one unit per item, so a set that fits in full lies within this many
// units more than the capacity in units.
template <typename V>
std::int64_t most_items(const std::vector<shape>& shapes, const std::vector<V>& value, int r,
                        std::int64_t capacity) {
    std::vector<std::pair<std::int64_t, std::int64_t>> by_demand; // demand, count
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const std::int64_t d = r == 0 ? shapes[s].d1 : shapes[s].d2;
        if (value[s] > 0 && d > 0 && d <= capacity) by_demand.push_back({d, shapes[s].count});
    }
    std::sort(by_demand.begin(), by_demand.end());
    std::int64_t items = 0, room = capacity;
    for (const auto& dc : by_demand) {
        const std::int64_t n = std::min(dc.second, room / dc.first);
        items += n;
        room -= n * dc.first;
        if (n < dc.second) break;
    }
    return items;
}

// The cells of a programme: the room's where it keeps them.
template <typename V> std::vector<V>& cells_in(knapsack_room*, std::vector<V>& own) {
    return own;
}
template <> std::vector<double>& cells_in<double>(knapsack_room* room, std::vector<double>& own) {
    return room ? room->cells : own;
}

// A piece of the dynamic programme: n items of shape s, taken together.
struct piece {
    std::size_t s;
    std::int64_t n;
};

// Each shape of some value that fits split into pieces of 1, 2, 4, ...
// items, so that any count up to its own is a set of pieces.
template <typename V>
std::vector<piece> pieces_of(const std::vector<shape>& shapes, const std::vector<V>& value,
                             const bin_type& bin) {
    std::vector<piece> pieces;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        if (value[s] <= 0 || shapes[s].d1 > bin.c1 || shapes[s].d2 > bin.c2) continue;
        std::int64_t left = shapes[s].count;
        for (std::int64_t n = 1; left > 0; n *= 2) {
            const std::int64_t take = std::min(n, left);
            pieces.push_back({s, take});
            left -= take;
        }
    }
    return pieces;
}

// The grid of a programme over the loads: the capacity in units (fit),
// the table's reach (top, at least fit), its rows' width, and the words of
// a piece's bits.
struct load_grid {
    load_unit unit;
    rounding way;
    std::int64_t fit1, fit2, top1, top2;
    std::size_t w2, cells, words;
};

// The grid in units of `unit`: where `reach_past` asks for a bound and the
// demands are rounded up in units above 1, the table reaches past the
// capacity by the units that rounding up can add, where they at most
// double it; `reached` says whether it does.
template <typename V>
load_grid grid_of(const std::vector<shape>& shapes, const std::vector<V>& value,
                  const bin_type& bin, load_unit unit, rounding way, bool reach_past,
                  bool& reached) {
    load_grid g{unit, way, bin.c1 / unit.u1, bin.c2 / unit.u2, 0, 0, 0, 0, 0};
    g.top1 = g.fit1, g.top2 = g.fit2;
    reached = reach_past && way == rounding::up && (unit.u1 > 1 || unit.u2 > 1);
    if (reached) {
        auto reach = [&](int r, std::int64_t c, std::int64_t u, std::int64_t fit) {
            if (u == 1) return fit;
            const __int128 q = most_items(shapes, value, r, c);
            const __int128 more = (c + q * (u - 1)) / u;
            return more <= 2 * fit + 1 ? static_cast<std::int64_t>(more) : std::int64_t{-1};
        };
        g.top1 = reach(0, bin.c1, unit.u1, g.fit1);
        g.top2 = reach(1, bin.c2, unit.u2, g.fit2);
        if (g.top1 < 0 || g.top2 < 0) g.top1 = g.fit1, g.top2 = g.fit2, reached = false;
    }
    g.w2 = static_cast<std::size_t>(g.top2) + 1;
    g.cells = (static_cast<std::size_t>(g.top1) + 1) * g.w2;
    g.words = (g.cells + 63) / 64;
    return g;
}

// Eight flags of 0 or 1 to eight bits at once: the product moves the flag
// of byte i to bit 56 + i.
constexpr std::uint64_t gather_flags = 0x0102040810204080u;

// The cells lo..hi of one run, from the top down, each from the cell off
// below it: a tight loop, the whole of a one-resource programme; the bits
// of the cells improved set where bits are kept. A word's cells at a time,
// from the top word down: the cells each reads lie below them, in this
// word or lower, and are read before any of this word is written, as a run
// from the top down would read them. Loops of one sort of step each, which
// the compiler turns into vector instructions. Inlined into each run's
// caller, as the loop it is: a call per run costs a sixth of the decode
// where the runs are short.
template <typename V>
[[gnu::always_inline]] inline void relax_run(V* cell, std::uint64_t* bits, std::size_t lo,
                                             std::size_t hi, std::size_t off, V v) {
    V candidate[64];
    for (std::size_t top = hi + 1; top > lo;) {
        const std::size_t bottom = std::max(lo, (top - 1) / 64 * 64), n = top - bottom;
        const V* from = cell + bottom - off;
        for (std::size_t k = 0; k < n; ++k) candidate[k] = from[k] + v;
        V* to = cell + bottom;
        unsigned char better[64] = {};
        for (std::size_t k = 0; k < n; ++k) better[k] = candidate[k] > to[k];
        for (std::size_t k = 0; k < n; ++k) to[k] = std::max(to[k], candidate[k]);
        if (bits) {
            std::uint64_t word = 0;
            for (std::size_t b = 0; b < 8; ++b) {
                std::uint64_t eight;
                std::memcpy(&eight, better + 8 * b, 8);
                word |= (eight * gather_flags >> 56) << (8 * b);
            }
            bits[bottom / 64] |= word << (bottom % 64);
        }
        top = bottom;
    }
}

// Each piece relaxed over the grid, its runs from the highest loads down.
// The grid is copied: the bits' stores could otherwise alias its sizes,
// which would then be read again after each.
template <typename V>
void fill_table(const std::vector<shape>& shapes, const std::vector<V>& value,
                const std::vector<piece>& pieces, const load_grid& grid, V* cell,
                std::uint64_t* took) {
    const load_grid g = grid;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const shape& sh = shapes[pieces[p].s];
        const std::int64_t d1 = in_units(sh.d1, g.unit.u1, g.way) * pieces[p].n,
                           d2 = in_units(sh.d2, g.unit.u2, g.way) * pieces[p].n;
        const V v = value[pieces[p].s] * static_cast<V>(pieces[p].n);
        if (d1 > g.top1 || d2 > g.top2) continue;
        std::uint64_t* bits = took ? took + p * g.words : nullptr;
        const std::size_t off = static_cast<std::size_t>(d1) * g.w2 + static_cast<std::size_t>(d2);
        if (g.w2 == 1) {
            relax_run(cell, bits, static_cast<std::size_t>(d1), static_cast<std::size_t>(g.top1),
                      off, v);
            continue;
        }
        for (std::int64_t a = g.top1; a >= d1; --a) {
            const std::size_t row = static_cast<std::size_t>(a) * g.w2;
            relax_run(cell, bits, row + static_cast<std::size_t>(d2),
                      row + static_cast<std::size_t>(g.top2), off, v);
        }
    }
}

// The set of the best value within the loads (a, b), found again.
std::vector<std::int64_t> set_at(const std::vector<shape>& shapes, const std::vector<piece>& pieces,
                                 const load_grid& g, const std::uint64_t* took, std::int64_t a,
                                 std::int64_t b) {
    std::vector<std::int64_t> set(shapes.size(), 0);
    for (std::size_t p = pieces.size(); p-- > 0;) {
        const std::size_t at = static_cast<std::size_t>(a) * g.w2 + static_cast<std::size_t>(b);
        if (!(took[p * g.words + at / 64] >> (at % 64) & 1)) continue;
        const shape& sh = shapes[pieces[p].s];
        set[pieces[p].s] += pieces[p].n;
        a -= in_units(sh.d1, g.unit.u1, g.way) * pieces[p].n;
        b -= in_units(sh.d2, g.unit.u2, g.way) * pieces[p].n;
    }
    return set;
}

// Others of value above `above`: the best sets of less room in one
// resource, each where the best value steps down, up to max_others.
template <typename V>
void others_below(const std::vector<shape>& shapes, const std::vector<piece>& pieces,
                  const load_grid& g, const V* best, const std::uint64_t* took, V above,
                  const std::vector<std::int64_t>& taken,
                  std::vector<std::vector<std::int64_t>>& others) {
    for (int r = 0; r < 2; ++r) {
        const std::int64_t last = r == 0 ? g.fit1 : g.fit2;
        for (std::int64_t less = 1; less <= last && others.size() < max_others; ++less) {
            const std::int64_t a = r == 0 ? g.fit1 - less : g.fit1,
                               b = r == 0 ? g.fit2 : g.fit2 - less;
            const std::size_t at = static_cast<std::size_t>(a) * g.w2 + static_cast<std::size_t>(b);
            const std::size_t above_at = r == 0 ? at + g.w2 : at + 1;
            if (best[above_at] <= above) break;
            if (!(best[at] < best[above_at])) continue;
            std::vector<std::int64_t> set =
                set_at(shapes, pieces, g, took, r == 0 ? a + 1 : a, r == 0 ? b : b + 1);
            if (set != taken && std::find(others.begin(), others.end(), set) == others.end())
                others.push_back(std::move(set));
        }
    }
}

// What a programme over the loads asks: its units and rounding, whether
// its table is to reach past the capacity for a bound, and, where others
// are wanted, the value they must pass.
template <typename V> struct loads_ask {
    load_unit unit;
    rounding way;
    bool reach_past;
    std::vector<std::vector<std::int64_t>>* others; // none: no others wanted
    V above;
};

// What it answers: the best value within the capacity and, where the
// table reached past it, the best value there, at least the exact one.
template <typename V> struct loads_answer {
    V value;
    bool has_upper;
    V upper;
};

// The knapsack by a dynamic programme over the loads, in units of the
// ask's, each demand rounded up or down to whole units, a bit per piece
// and load saying whether the piece was taken there, to find the set
// again. Exact in units of 1. In coarser ones, rounded up, the set it
// finds fits and the value is that set's; rounded down, the value is at
// least the exact one (the set it finds may not fit: `taken` is left empty
// and no others are found).
template <typename V>
loads_answer<V> knapsack_by_loads(const std::vector<shape>& shapes, const std::vector<V>& value,
                                  const bin_type& whole_bin, const loads_ask<V>& ask,
                                  knapsack_room* room, std::vector<std::int64_t>& taken) {
    const bin_type bin = room_that_matters(shapes, value, whole_bin);
    const bool fits = ask.way == rounding::up || (ask.unit.u1 == 1 && ask.unit.u2 == 1);
    bool reached = false;
    const load_grid g = grid_of(shapes, value, bin, ask.unit, ask.way, ask.reach_past, reached);
    const std::vector<piece> pieces = pieces_of(shapes, value, bin);
    std::vector<V> own_cells;
    std::vector<V>& best = cells_in(room, own_cells);
    best.assign(g.cells, V(0));
    // The bits find a set again: none where the set found may not fit.
    std::vector<std::uint64_t> own_took;
    std::vector<std::uint64_t>& took = room ? room->took : own_took;
    took.assign(fits ? pieces.size() * g.words : 0, 0);
    fill_table(shapes, value, pieces, g, best.data(), fits ? took.data() : nullptr);
    const std::size_t at_fit =
        static_cast<std::size_t>(g.fit1) * g.w2 + static_cast<std::size_t>(g.fit2);
    const loads_answer<V> answer{best[at_fit], reached, reached ? best[g.cells - 1] : V(0)};
    if (!fits) {
        taken.clear();
        return answer;
    }
    taken = set_at(shapes, pieces, g, took.data(), g.fit1, g.fit2);
    if (ask.others)
        others_below(shapes, pieces, g, best.data(), took.data(), ask.above, taken, *ask.others);
    return answer;
}

// The pieces of the dynamic programme: a shape of count n splits into
// floor(log2 n) + 1.
template <typename V>
double piece_count(const std::vector<shape>& shapes, const std::vector<V>& value) {
    double pieces = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s)
        if (value[s] > 0) pieces += std::floor(std::log2(static_cast<double>(shapes[s].count))) + 1;
    return pieces;
}

// Whether the exact dynamic programme takes at most `steps` for the bin's
// type.
template <typename V>
bool by_loads_fits(const std::vector<shape>& shapes, const std::vector<V>& value,
                   const bin_type& whole_bin, double steps) {
    const bin_type bin = room_that_matters(shapes, value, whole_bin);
    const double cells = (static_cast<double>(bin.c1) + 1) * (static_cast<double>(bin.c2) + 1);
    return cells <= max_cells && cells * piece_count(shapes, value) <= steps;
}

// The unit of the loads that brings the dynamic programme within `steps`
// (cells times pieces), the same in both resources where both are large;
// units of 1 where it already is.
template <typename V>
load_unit coarse_unit(const std::vector<shape>& shapes, const std::vector<V>& value,
                      const bin_type& whole_bin, double steps) {
    const bin_type bin = room_that_matters(shapes, value, whole_bin);
    const double c1 = static_cast<double>(bin.c1) + 1, c2 = static_cast<double>(bin.c2) + 1;
    const double over = std::max(c1 * c2 * piece_count(shapes, value) / steps, c1 * c2 / max_cells);
    if (over <= 1) return {};
    // A capacity whose cells fit in the target alone keeps units of 1, and
    // the other takes the whole of the cut; otherwise both are cut alike,
    // but a unit beyond its capacity leaves it one cell and the other takes
    // the rest. No unit is larger than its capacity.
    const double target = std::max(1.0, c1 * c2 / over);
    double u1 = std::sqrt(over), u2 = u1;
    if (c2 * c2 <= target)
        u1 = over, u2 = 1;
    else if (c1 * c1 <= target)
        u1 = 1, u2 = over;
    else if (u1 > c1)
        u1 = c1, u2 = over / c1;
    else if (u2 > c2)
        u2 = c2, u1 = over / c2;
    auto unit = [](double cut, double c) {
        return static_cast<std::int64_t>(std::max(1.0, std::min(std::ceil(cut), c - 1)));
    };
    return {unit(u1, c1), unit(u2, c2)};
}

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

// Where coarse units follow, the search first tries this many states,
// which settle a knapsack of few sets near the best exactly, in well under
// the coarse programme's millisecond.
constexpr double quick_states = 20000;

// A knapsack's answer, whichever way it took: the best value found, its
// set, an upper bound of the best value of all, and whether that bound is
// the best value itself (or, in the pricing, proves that no set passes
// `above`).
template <typename V> struct knapsack_answer {
    V value, bound;
    bool exact;
    std::vector<std::int64_t> taken;
};

// Where the exact programme costs less than this many steps, about ten
// microseconds, it runs before any search: its cost is known, and it
// finds the others at no cost.
constexpr double quick_steps = 1e4;
// A state of the search costs about as much as this many steps of the
// programme (about 20 ns against 1); a search cut short is run again with
// this many times its states.
constexpr double steps_per_state = 20, states_after_cut = 8;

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
    const double quick = std::min(quick_steps, budget.exact_steps);
    if (by_loads_fits(shapes, value, bin, quick)) {
        a.value = a.bound = knapsack_by_loads(shapes, value, bin, exact, room, a.taken).value;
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
        a.value = a.bound = knapsack_by_loads(shapes, value, bin, exact, room, a.taken).value;
        return a;
    }
    a.exact = false;
    if (budget.bound_steps <= 0) return a;
    const loads_ask<V> coarse{coarse_unit(shapes, value, bin, budget.bound_steps), rounding::down,
                              false, nullptr, V(0)};
    std::vector<std::int64_t> unused;
    const V upper = knapsack_by_loads(shapes, value, bin, coarse, room, unused).value;
    a.bound = std::max(a.value, std::min(a.bound, upper));
    return a;
}

// In coarse units where the exact programme takes more than the coarse
// steps: a short search first, then the programme in units rounded up,
// whose bound comes from the same table where it reaches far enough, or
// else from the demands rounded down.
knapsack_answer<double> in_coarse_units(const std::vector<shape>& shapes,
                                        const std::vector<double>& value, const bin_type& bin,
                                        const pricing_effort& effort, const loads_ask<double>& ask,
                                        knapsack_room& room) {
    knapsack_answer<double> a;
    a.exact = true;
    if (by_loads_fits(shapes, value, bin, effort.coarse_steps)) {
        a.value = a.bound = knapsack_by_loads(shapes, value, bin, ask, &room, a.taken).value;
        return a;
    }
    sparse_answer<double> s = by_states(
        shapes, value, bin, std::min(effort.budget.states, quick_states), ask.above, ask.others);
    if (s.exact) return {s.value, s.bound, true, std::move(s.taken)};
    if (ask.others) ask.others->clear();
    a.exact = false;
    loads_ask<double> up = ask;
    up.unit = coarse_unit(shapes, value, bin, effort.coarse_steps);
    up.reach_past = true;
    const loads_answer<double> found = knapsack_by_loads(shapes, value, bin, up, &room, a.taken);
    a.bound = found.upper;
    if (!found.has_upper) {
        const loads_ask<double> down{up.unit, rounding::down, false, nullptr, 0.0};
        std::vector<std::int64_t> unused;
        a.bound = knapsack_by_loads(shapes, value, bin, down, &room, unused).value;
    }
    a.bound = std::min(a.bound, s.bound);
    a.value = found.value;
    if (found.value >= s.value) return a;
    a.value = s.value;
    a.taken = std::move(s.taken);
    return a;
}

} // namespace

priced_sets price_knapsack(const std::vector<shape>& all_shapes, const std::vector<double>& value,
                           const bin_type& bin, const pricing_effort& effort, double above,
                           knapsack_room& room) {
    const std::vector<shape> shapes = without_implied(all_shapes, value, bin);
    priced_sets p;
    const loads_ask<double> exact{load_unit{}, rounding::up, false, &p.others, above};
    knapsack_answer<double> a =
        effort.units == pricing_units::coarse
            ? in_coarse_units(shapes, value, bin, effort, exact, room)
            : exact_or_bounded(shapes, value, bin, effort.budget, exact, &room);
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
    const loads_ask<std::int64_t> exact{load_unit{}, rounding::up, false, nullptr, 0};
    const knapsack_answer<std::int64_t> a =
        exact_or_bounded(shapes, value, bin, budget, exact, nullptr);
    return {a.bound, a.exact};
}
