// The dynamic programme over the loads, exact or in coarser units.
#include "bound/loads_programme.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// A demand in whole units, rounded as asked.
std::int64_t in_units(std::int64_t d, std::int64_t u, rounding way) {
    return way == rounding::up ? (d + u - 1) / u : d / u;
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
// the table's reach (top), its rows' width, and the words of a piece's
// bits.
struct load_grid {
    load_unit unit;
    rounding way;
    std::int64_t fit1, fit2, top1, top2;
    std::size_t w2, cells, words;
};

// The grid in units of `unit`.
load_grid grid_of(const bin_type& bin, load_unit unit, rounding way) {
    load_grid g{unit, way, bin.c1 / unit.u1, bin.c2 / unit.u2, 0, 0, 0, 0, 0};
    g.top1 = g.fit1, g.top2 = g.fit2;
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

// The pieces of the dynamic programme: a shape of count n splits into
// floor(log2 n) + 1.
template <typename V>
double piece_count(const std::vector<shape>& shapes, const std::vector<V>& value) {
    double pieces = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s)
        if (value[s] > 0) pieces += std::floor(std::log2(static_cast<double>(shapes[s].count))) + 1;
    return pieces;
}

} // namespace

// The knapsack by a dynamic programme over the loads, in units of the
// ask's, each demand rounded up or down to whole units, a bit per piece
// and load saying whether the piece was taken there, to find the set
// again. Exact in units of 1. In coarser ones, rounded up, the set it
// finds fits and the value is that set's; rounded down, the value is at
// least the exact one (the set it finds may not fit: `taken` is left empty
// and no others are found).
template <typename V>
V knapsack_by_loads(const std::vector<shape>& shapes, const std::vector<V>& value,
                    const bin_type& whole_bin, const loads_ask<V>& ask, knapsack_room* room,
                    std::vector<std::int64_t>& taken) {
    const bin_type bin = room_that_matters(shapes, value, whole_bin);
    const bool fits = ask.way == rounding::up || (ask.unit.u1 == 1 && ask.unit.u2 == 1);
    const load_grid g = grid_of(bin, ask.unit, ask.way);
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
    const V answer = best[at_fit];
    if (!fits) {
        taken.clear();
        return answer;
    }
    taken = set_at(shapes, pieces, g, took.data(), g.fit1, g.fit2);
    if (ask.others)
        others_below(shapes, pieces, g, best.data(), took.data(), ask.above, taken, *ask.others);
    return answer;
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

template double knapsack_by_loads(const std::vector<shape>&, const std::vector<double>&,
                                  const bin_type&, const loads_ask<double>&, knapsack_room*,
                                  std::vector<std::int64_t>&);
template std::int64_t knapsack_by_loads(const std::vector<shape>&, const std::vector<std::int64_t>&,
                                        const bin_type&, const loads_ask<std::int64_t>&,
                                        knapsack_room*, std::vector<std::int64_t>&);
template bool by_loads_fits(const std::vector<shape>&, const std::vector<double>&, const bin_type&,
                            double);
template bool by_loads_fits(const std::vector<shape>&, const std::vector<std::int64_t>&,
                            const bin_type&, double);
template load_unit coarse_unit(const std::vector<shape>&, const std::vector<double>&,
                               const bin_type&, double);
template load_unit coarse_unit(const std::vector<shape>&, const std::vector<std::int64_t>&,
                               const bin_type&, double);
