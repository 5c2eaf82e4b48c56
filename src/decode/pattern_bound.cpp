#include "decode/pattern_bound.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::size_t max_shapes = 400, max_kinds = 100;
constexpr std::size_t max_patterns = 1500;

// Items of one shape, and bins of one kind, grouped.
struct shape {
    std::int64_t d1, d2;
    std::int64_t count;
};
struct kind {
    std::int64_t c1, c2;
};

// A two-resource bounded knapsack: of each shape at most its count, within
// both capacities, the largest total value. Branch and bound over the
// shapes in order of value, each node bounded by the smaller of the two
// one-resource fractional relaxations (Dantzig's bound); with a node
// limit, past which the bound at the root, which holds all the same, is
// the answer. Values are doubles for pricing, integers for certificates.
template <typename V> struct knapsack {
    const std::vector<shape>& shapes;
    std::vector<V> value;                   // per shape
    std::vector<std::size_t> by_density[2]; // per resource, shapes by value per unit, decreasing
    std::vector<std::size_t> order;         // the branching order
    std::int64_t c1, c2;
    long nodes = 0, node_limit;
    bool exact = true;
    V best = 0;
    std::vector<std::int64_t> taken, best_taken;
};

// The fractional relaxation of one resource, on the shapes still open, in
// the room left of that resource.
template <typename V>
V relaxation(const knapsack<V>& k, int r, std::int64_t room, const std::vector<char>& open) {
    V total = 0;
    for (std::size_t s : k.by_density[r]) {
        if (!open[s] || k.value[s] <= 0) continue;
        const std::int64_t d = r == 0 ? k.shapes[s].d1 : k.shapes[s].d2;
        const std::int64_t count = k.shapes[s].count;
        if (d == 0) {
            total += k.value[s] * static_cast<V>(count);
            continue;
        }
        const std::int64_t whole = std::min<std::int64_t>(count, room / d);
        total += k.value[s] * static_cast<V>(whole);
        room -= whole * d;
        if (whole < count) {
            // The fraction of one more, rounded down where values are integers.
            if constexpr (std::is_integral<V>::value)
                total += static_cast<V>(static_cast<__int128>(k.value[s]) * room / d);
            else
                total += k.value[s] * static_cast<V>(room) / static_cast<V>(d);
            break;
        }
    }
    return total;
}

template <typename V>
V node_bound(const knapsack<V>& k, std::size_t from, std::int64_t room1, std::int64_t room2) {
    std::vector<char> open(k.shapes.size(), 0);
    for (std::size_t t = from; t < k.order.size(); ++t) open[k.order[t]] = 1;
    return std::min(relaxation(k, 0, room1, open), relaxation(k, 1, room2, open));
}

template <typename V>
void branch(knapsack<V>& k, std::size_t at, V value, std::int64_t room1, std::int64_t room2) {
    if (value > k.best) {
        k.best = value;
        k.best_taken = k.taken;
    }
    if (at == k.order.size()) return;
    if (++k.nodes > k.node_limit) {
        k.exact = false;
        return;
    }
    if (value + node_bound(k, at, room1, room2) <= k.best) return;
    const std::size_t s = k.order[at];
    const shape& sh = k.shapes[s];
    std::int64_t most = sh.count;
    if (sh.d1 > 0) most = std::min(most, room1 / sh.d1);
    if (sh.d2 > 0) most = std::min(most, room2 / sh.d2);
    if (k.value[s] <= 0) most = 0;
    for (std::int64_t n = most; n >= 0 && k.exact; --n) {
        k.taken[s] = n;
        branch(k, at + 1, value + k.value[s] * static_cast<V>(n), room1 - n * sh.d1,
               room2 - n * sh.d2);
    }
    k.taken[s] = 0;
}

// The most cells, and cells times pieces, of the dynamic programme; the
// most sets it gives beside the best.
constexpr double max_cells = 2e6, max_steps = 6e7;
constexpr std::size_t max_others = 3;

// The bin's capacities as far as they can matter: no more than the shapes
// of some value demand together. A resource that no item demands, as in a
// one-resource instance, adds no dimension to the dynamic programme.
template <typename V>
kind room_that_matters(const std::vector<shape>& shapes, const std::vector<V>& value,
                       const kind& bin) {
    __int128 total1 = 0, total2 = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        if (value[s] <= 0) continue;
        total1 += static_cast<__int128>(shapes[s].d1) * shapes[s].count;
        total2 += static_cast<__int128>(shapes[s].d2) * shapes[s].count;
    }
    return {static_cast<std::int64_t>(std::min<__int128>(bin.c1, total1)),
            static_cast<std::int64_t>(std::min<__int128>(bin.c2, total2))};
}

// The same knapsack, exactly, by a dynamic programme over the loads up to
// the capacities, each shape split into pieces of 1, 2, 4, ... items (so
// that any count up to its own is a set of pieces), a bit per piece and
// load saying whether the piece was taken there, to find the pattern again.
template <typename V>
V knapsack_by_loads(const std::vector<shape>& shapes, const std::vector<V>& value,
                    const kind& whole_bin, std::vector<std::int64_t>& taken,
                    std::vector<std::vector<std::int64_t>>* others, V above) {
    const kind bin = room_that_matters(shapes, value, whole_bin);
    struct piece {
        std::size_t s;
        std::int64_t n;
    };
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
    const std::size_t w1 = static_cast<std::size_t>(bin.c1) + 1,
                      w2 = static_cast<std::size_t>(bin.c2) + 1;
    const std::size_t cells = w1 * w2, words = (cells + 63) / 64;
    std::vector<V> best(cells, V(0));
    std::vector<std::uint64_t> took(pieces.size() * words, 0);
    // The cells lo..hi of one run, from the top down, each from the cell
    // off below it: a tight loop, the whole of a one-resource programme.
    auto relax = [&](std::size_t p, std::size_t lo, std::size_t hi, std::size_t off, V v) {
        V* cell = best.data();
        std::uint64_t* bits = took.data() + p * words;
        // A word's cells at a time, from the top word down: the cells each
        // reads lie below them, in this word or lower, and are read before
        // any of this word is written, as a run from the top down would
        // read them. Loops of one kind of step each, which the compiler
        // turns into vector instructions.
        V candidate[64];
        for (std::size_t top = hi + 1; top > lo;) {
            const std::size_t bottom = std::max(lo, (top - 1) / 64 * 64), n = top - bottom;
            const V* from = cell + bottom - off;
            for (std::size_t k = 0; k < n; ++k) candidate[k] = from[k] + v;
            V* to = cell + bottom;
            unsigned char better[64] = {};
            for (std::size_t k = 0; k < n; ++k) better[k] = candidate[k] > to[k];
            for (std::size_t k = 0; k < n; ++k) to[k] = std::max(to[k], candidate[k]);
            // Eight flags of 0 or 1 to eight bits at once: the product
            // moves the flag of byte i to bit 56 + i.
            std::uint64_t word = 0;
            for (std::size_t b = 0; b < 8; ++b) {
                std::uint64_t eight;
                std::memcpy(&eight, better + 8 * b, 8);
                word |= (eight * 0x0102040810204080u >> 56) << (8 * b);
            }
            bits[bottom / 64] |= word << (bottom % 64);
            top = bottom;
        }
    };
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const shape& sh = shapes[pieces[p].s];
        const std::int64_t d1 = sh.d1 * pieces[p].n, d2 = sh.d2 * pieces[p].n;
        const V v = value[pieces[p].s] * static_cast<V>(pieces[p].n);
        if (d1 > bin.c1 || d2 > bin.c2) continue;
        const std::size_t off = static_cast<std::size_t>(d1) * w2 + static_cast<std::size_t>(d2);
        if (w2 == 1) {
            relax(p, static_cast<std::size_t>(d1), static_cast<std::size_t>(bin.c1), off, v);
            continue;
        }
        for (std::int64_t a = bin.c1; a >= d1; --a) {
            const std::size_t row = static_cast<std::size_t>(a) * w2;
            relax(p, row + static_cast<std::size_t>(d2), row + static_cast<std::size_t>(bin.c2),
                  off, v);
        }
    }
    // The set of the best value within the loads (a, b), found again.
    auto set_at = [&](std::int64_t a, std::int64_t b, std::vector<std::int64_t>& set) {
        set.assign(shapes.size(), 0);
        for (std::size_t p = pieces.size(); p-- > 0;) {
            const std::size_t at = static_cast<std::size_t>(a) * w2 + static_cast<std::size_t>(b);
            if (!(took[p * words + at / 64] >> (at % 64) & 1)) continue;
            set[pieces[p].s] += pieces[p].n;
            a -= shapes[pieces[p].s].d1 * pieces[p].n;
            b -= shapes[pieces[p].s].d2 * pieces[p].n;
        }
    };
    set_at(bin.c1, bin.c2, taken);
    // Others of value above the threshold: the best sets of less room in
    // one resource, each where the best value steps down.
    for (int r = 0; others && r < 2; ++r) {
        const std::int64_t last = r == 0 ? bin.c1 : bin.c2;
        for (std::int64_t less = 1; less <= last && others->size() < max_others; ++less) {
            const std::int64_t a = r == 0 ? bin.c1 - less : bin.c1,
                               b = r == 0 ? bin.c2 : bin.c2 - less;
            const std::size_t at = static_cast<std::size_t>(a) * w2 + static_cast<std::size_t>(b);
            const std::size_t up = r == 0 ? at + w2 : at + 1;
            if (best[up] <= above) break;
            if (!(best[at] < best[up])) continue;
            std::vector<std::int64_t> set;
            set_at(r == 0 ? a + 1 : a, r == 0 ? b : b + 1, set);
            if (set != taken && std::find(others->begin(), others->end(), set) == others->end())
                others->push_back(std::move(set));
        }
    }
    return best[cells - 1];
}

// Whether the dynamic programme is cheap enough for the bin's kind.
template <typename V>
bool by_loads_fits(const std::vector<shape>& shapes, const std::vector<V>& value,
                   const kind& whole_bin) {
    const kind bin = room_that_matters(shapes, value, whole_bin);
    const double cells = (static_cast<double>(bin.c1) + 1) * (static_cast<double>(bin.c2) + 1);
    if (cells > max_cells) return false;
    double pieces = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s)
        if (value[s] > 0) pieces += std::floor(std::log2(static_cast<double>(shapes[s].count))) + 1;
    return cells * pieces <= max_steps;
}

// The shapes with a resource left out where the other implies it: where
// every shape of some value within the first capacity demands of the
// second at most its share of the first (d2 * c1 <= d1 * c2), any set
// within the first capacity is within the second, as when a one-resource instance gives
// each item the same demand twice. The knapsack is the same without it,
// and the dynamic programme has one dimension fewer.
template <typename V>
std::vector<shape> without_implied(const std::vector<shape>& shapes, const std::vector<V>& value,
                                   const kind& bin) {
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

// The knapsack's answer: the best value found, and, when the search ended
// within its limit, whether it is exact; an upper bound in `bound` always
// (the exact value, or the root's relaxation). By the dynamic programme
// where it is cheap, exact, and then with others of value above `above`;
// with no nodes to search, the root's relaxation alone, at once.
template <typename V>
V solve_knapsack(const std::vector<shape>& all_shapes, const std::vector<V>& value, const kind& bin,
                 long node_limit, std::vector<std::int64_t>& taken, V& bound,
                 std::vector<std::vector<std::int64_t>>* others = nullptr, V above = 0) {
    const std::vector<shape> shapes = without_implied(all_shapes, value, bin);
    if (node_limit > 0 && by_loads_fits(shapes, value, bin)) {
        bound = knapsack_by_loads(shapes, value, bin, taken, others, above);
        return bound;
    }
    knapsack<V> k{shapes, value, {}, {}, bin.c1, bin.c2, 0, node_limit, true, 0, {}, {}};
    const std::size_t m = shapes.size();
    k.taken.assign(m, 0);
    k.best_taken.assign(m, 0);
    for (int r = 0; r < 2; ++r) {
        std::vector<std::size_t>& o = k.by_density[r];
        for (std::size_t s = 0; s < m; ++s) o.push_back(s);
        std::sort(o.begin(), o.end(), [&](std::size_t a, std::size_t b) {
            const std::int64_t da = r == 0 ? shapes[a].d1 : shapes[a].d2;
            const std::int64_t db = r == 0 ? shapes[b].d1 : shapes[b].d2;
            // value[a] / da > value[b] / db, a zero demand first.
            if (da == 0 || db == 0) return da == 0 && db != 0;
            return static_cast<long double>(value[a]) * db >
                   static_cast<long double>(value[b]) * da;
        });
    }
    // Branch on the shapes of the most value first.
    for (std::size_t s = 0; s < m; ++s)
        if (value[s] > 0) k.order.push_back(s);
    std::sort(k.order.begin(), k.order.end(),
              [&](std::size_t a, std::size_t b) { return value[a] > value[b]; });
    const V root = node_bound(k, 0, bin.c1, bin.c2);
    branch(k, 0, V(0), bin.c1, bin.c2);
    taken = k.best_taken;
    bound = k.exact ? k.best : std::max(k.best, root);
    return k.best;
}

// A packing pattern: how many items of each shape, in a bin of one kind.
struct pattern {
    std::vector<std::int64_t> a; // per shape
    std::size_t kind;
};

// The relaxation's dual, max sum count_j y_j - sum n_k u_k subject to every
// pattern of kind k weighing at most 1 + u_k, y >= 0 and u >= 0, over the
// patterns found so far: a dense simplex tableau, started at y = u = 0 by
// the primal simplex and kept optimal, as patterns come, by the dual
// simplex. The u_k price the limit of n_k bins of kind k; without limits
// they are left out (u = 0), a relaxation that needs no known packing to
// stay bounded.
struct dual_lp {
    std::size_t m;                      // shapes: the columns 0..m-1
    std::size_t structural;             // then a column per kind, with limits
    std::vector<std::vector<double>> t; // a row per pattern; columns: y, u, then slacks
    std::vector<double> rhs;
    std::vector<double> z; // reduced costs, max: optimal when none is negative
    std::vector<std::size_t> basic;
    std::vector<pattern> patterns; // each slack's pattern, in the slacks' order
    double value = 0;
    std::vector<std::size_t> nonzero; // scratch for pivots
};

constexpr double eps = 1e-9;             // below it, a reduced cost or a value is 0
constexpr double pivot_tolerance = 1e-7; // no smaller pivot is taken

void pivot(dual_lp& lp, std::size_t r, std::size_t c) {
    std::vector<double>& row = lp.t[r];
    const double p = row[c];
    // The pivot row's nonzero entries alone change the others.
    std::vector<std::size_t>& nonzero = lp.nonzero;
    nonzero.clear();
    for (std::size_t j = 0; j < row.size(); ++j) {
        if (row[j] == 0) continue;
        row[j] /= p;
        if (j != c) nonzero.push_back(j);
    }
    row[c] = 1;
    lp.rhs[r] /= p;
    // A dense row is faster whole, in vector code, than by its nonzeros.
    const bool dense = nonzero.size() * 4 > row.size();
    auto eliminate = [&](std::vector<double>& other, double& rhs) {
        const double f = other[c];
        if (std::fabs(f) < 1e-15) return;
        if (dense) {
            double* to = other.data();
            const double* from = row.data();
            for (std::size_t j = 0, n = row.size(); j < n; ++j) to[j] -= f * from[j];
        } else {
            for (std::size_t j : nonzero) other[j] -= f * row[j];
        }
        other[c] = 0;
        rhs -= f * lp.rhs[r];
    };
    for (std::size_t i = 0; i < lp.t.size(); ++i)
        if (i != r) eliminate(lp.t[i], lp.rhs[i]);
    eliminate(lp.z, lp.value);
    lp.basic[r] = c;
}

// Adds the pattern's row, in the current basis, with its slack basic.
void add_pattern(dual_lp& lp, const pattern& p) {
    const std::size_t n = lp.z.size() + 1;
    for (std::vector<double>& row : lp.t) row.push_back(0);
    lp.z.push_back(0);
    std::vector<double> row(n, 0);
    for (std::size_t j = 0; j < lp.m; ++j) row[j] = static_cast<double>(p.a[j]);
    if (lp.structural > lp.m) row[lp.m + p.kind] = -1;
    row[n - 1] = 1;
    double b = 1;
    for (std::size_t i = 0; i < lp.t.size(); ++i) {
        const double f = row[lp.basic[i]];
        if (std::fabs(f) < 1e-15) continue;
        for (std::size_t j = 0; j < n; ++j) row[j] -= f * lp.t[i][j];
        row[lp.basic[i]] = 0;
        b -= f * lp.rhs[i];
    }
    lp.t.push_back(row);
    lp.rhs.push_back(b);
    lp.basic.push_back(n - 1);
    lp.patterns.push_back(p);
}

// The primal simplex from a feasible basis; false past the pivot limit or
// the deadline.
bool primal(dual_lp& lp, long limit, clock_type::time_point deadline) {
    for (long it = 0; it < limit; ++it) {
        if (it % 16 == 15 && clock_type::now() > deadline) return false;
        std::size_t c = lp.z.size();
        for (std::size_t j = 0; j < lp.z.size(); ++j)
            if (lp.z[j] < -eps && (c == lp.z.size() || lp.z[j] < lp.z[c])) c = j;
        if (c == lp.z.size()) return true;
        // Harris's ratio test: the step as long as a tolerance allows, then
        // of the rows within it the one of the largest pivot.
        double step = HUGE_VAL;
        for (std::size_t i = 0; i < lp.t.size(); ++i)
            if (lp.t[i][c] > pivot_tolerance) step = std::min(step, (lp.rhs[i] + eps) / lp.t[i][c]);
        if (step == HUGE_VAL) return false; // unbounded: the patterns do not bound it yet
        std::size_t r = lp.t.size();
        for (std::size_t i = 0; i < lp.t.size(); ++i)
            if (lp.t[i][c] > pivot_tolerance && lp.rhs[i] / lp.t[i][c] <= step &&
                (r == lp.t.size() || lp.t[i][c] > lp.t[r][c]))
                r = i;
        pivot(lp, r, c);
    }
    return false;
}

// The dual simplex from an optimal basis that a new row made infeasible.
bool dual(dual_lp& lp, long limit, clock_type::time_point deadline) {
    for (long it = 0; it < limit; ++it) {
        if (it % 16 == 15 && clock_type::now() > deadline) return false;
        std::size_t r = lp.t.size();
        for (std::size_t i = 0; i < lp.t.size(); ++i)
            if (lp.rhs[i] < -eps && (r == lp.t.size() || lp.rhs[i] < lp.rhs[r])) r = i;
        if (r == lp.t.size()) return true;
        const std::vector<double>& row = lp.t[r];
        double step = HUGE_VAL;
        for (std::size_t j = 0; j < lp.z.size(); ++j)
            if (row[j] < -pivot_tolerance) step = std::min(step, (lp.z[j] + eps) / -row[j]);
        if (step == HUGE_VAL) return false;
        std::size_t c = lp.z.size();
        for (std::size_t j = 0; j < lp.z.size(); ++j)
            if (row[j] < -pivot_tolerance && lp.z[j] / -row[j] <= step &&
                (c == lp.z.size() || row[j] < row[c]))
                c = j;
        pivot(lp, r, c);
    }
    return false;
}

// Drops the patterns whose rows no longer bind, those whose slack is basic
// at a value above 0: the slack's column is a unit column, so its row and
// column go together, and the optimum stays as it is. Keeps the tableau to
// the patterns that matter.
void drop_loose_rows(dual_lp& lp) {
    std::vector<char> drop_row(lp.t.size(), 0), drop_column(lp.z.size(), 0);
    for (std::size_t i = 0; i < lp.t.size(); ++i)
        if (lp.basic[i] >= lp.structural && lp.rhs[i] > 1e-6)
            drop_row[i] = 1, drop_column[lp.basic[i]] = 1;
    std::vector<std::size_t> column_at(lp.z.size());
    std::size_t kept = 0;
    for (std::size_t j = 0; j < lp.z.size(); ++j) {
        column_at[j] = kept;
        if (!drop_column[j]) ++kept;
    }
    auto squeeze = [&](std::vector<double>& row) {
        for (std::size_t j = 0; j < row.size(); ++j)
            if (!drop_column[j]) row[column_at[j]] = row[j];
        row.resize(kept);
    };
    std::size_t rows = 0;
    for (std::size_t i = 0; i < lp.t.size(); ++i) {
        if (drop_row[i]) continue;
        squeeze(lp.t[i]);
        lp.t[rows].swap(lp.t[i]);
        lp.rhs[rows] = lp.rhs[i];
        lp.basic[rows] = column_at[lp.basic[i]];
        ++rows;
    }
    lp.t.resize(rows);
    lp.rhs.resize(rows);
    lp.basic.resize(rows);
    // A pattern goes with its slack, which need not be its row's basic.
    std::size_t patterns = 0;
    for (std::size_t q = 0; q < lp.patterns.size(); ++q)
        if (!drop_column[lp.structural + q]) std::swap(lp.patterns[patterns++], lp.patterns[q]);
    lp.patterns.resize(patterns);
    squeeze(lp.z);
}

// The weights y, then the kinds' u where there are limits.
std::vector<double> solution(const dual_lp& lp) {
    std::vector<double> y(lp.structural, 0);
    for (std::size_t i = 0; i < lp.t.size(); ++i)
        if (lp.basic[i] < lp.structural) y[lp.basic[i]] = std::max(0.0, lp.rhs[i]);
    return y;
}

// A pattern's weight less its kind's u, where the LP prices the limits:
// the solution allows the pattern where this is at most 1.
double weight_over_limit(const pattern& p, const std::vector<double>& y, std::size_t m,
                         bool limits) {
    double w = limits ? -y[m + p.kind] : 0;
    for (std::size_t s = 0; s < m; ++s) w += static_cast<double>(p.a[s]) * y[s];
    return w;
}

// Whether the solution keeps every row's pattern within 1 + u as first
// written: a tableau's numbers drift over many pivots.
bool holds(const dual_lp& lp, const std::vector<double>& y) {
    for (const pattern& p : lp.patterns)
        if (!(weight_over_limit(p, y, lp.m, lp.structural > lp.m) <= 1 + 1e-6)) return false;
    return true;
}

// The bins that weights prove, as a real number, given each kind's
// heaviest pattern and its bins: as many of the heaviest as the total
// weight needs, the last one in part; beyond all bins, one more.
double bins_needed(double total, const std::vector<double>& heaviest,
                   const std::vector<std::int64_t>& bins_of_kind) {
    std::vector<std::size_t> order(heaviest.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return heaviest[a] > heaviest[b]; });
    double bins = 0;
    for (std::size_t k : order) {
        const double n = static_cast<double>(bins_of_kind[k]);
        if (heaviest[k] <= 0) break;
        if (total <= n * heaviest[k]) return bins + total / heaviest[k];
        total -= n * heaviest[k];
        bins += n;
    }
    return bins + 1;
}

} // namespace

std::int64_t certified_bins(std::vector<std::int64_t> values, std::int64_t total) {
    std::sort(values.begin(), values.end(), std::greater<std::int64_t>());
    __int128 reached = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (reached >= total) return static_cast<std::int64_t>(k);
        reached += values[k];
    }
    return reached >= total ? static_cast<std::int64_t>(values.size())
                            : static_cast<std::int64_t>(values.size()) + 1;
}

bool pattern_bound(const instance& inst, const std::vector<std::int64_t>& bin_of, std::int64_t beat,
                   double seconds, bound_certificate& cert) {
    const auto start = clock_type::now();
    auto elapsed = [&] { return std::chrono::duration<double>(clock_type::now() - start).count(); };
    // Shapes and kinds, grouped; the proof needs no weight below 0.
    // An item of no demand at all may lie in an unused bin, outside the
    // proof: it weighs nothing, and is left out.
    constexpr std::size_t no_shape = static_cast<std::size_t>(-1);
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> shape_of;
    std::vector<shape> shapes;
    std::vector<std::size_t> item_shape(static_cast<std::size_t>(inst.item_count), no_shape);
    for (std::int64_t j = 1; j <= inst.item_count; ++j) {
        const item_record d = item_at(inst, j);
        if (d.demand1 < 0 || d.demand2 < 0) return false;
        if (d.demand1 == 0 && d.demand2 == 0) continue;
        auto found = shape_of.emplace(std::make_pair(d.demand1, d.demand2), shapes.size());
        if (found.second) shapes.push_back({d.demand1, d.demand2, 0});
        if (shapes.size() > max_shapes) return false; // known before the rest is read
        ++shapes[found.first->second].count;
        item_shape[j - 1] = found.first->second;
    }
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> kind_of;
    std::vector<kind> kinds;
    std::vector<std::size_t> bin_kind(static_cast<std::size_t>(inst.bin_count));
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        const bin_record c = bin_at(inst, i);
        if (c.capacity1 < 0 || c.capacity2 < 0) return false;
        auto found = kind_of.emplace(std::make_pair(c.capacity1, c.capacity2), kinds.size());
        if (found.second) kinds.push_back({c.capacity1, c.capacity2});
        bin_kind[i - 1] = found.first->second;
    }
    // The dense tableau and the pricing over every kind grow with these:
    // beyond them the bound is not tried.
    const std::size_t m = shapes.size();
    if (m == 0 || kinds.empty() || m > max_shapes || kinds.size() > max_kinds) return false;

    std::vector<std::int64_t> bins_of_kind(kinds.size(), 0);
    for (std::size_t k : bin_kind) ++bins_of_kind[k];

    // The first patterns: each shape alone, as many as fit in a bin of the
    // kind that takes the most, and the bins of the packing known. They
    // bound the dual, and stay in it: without limits the first alone do;
    // with them, the known packing is a solution of the covering model
    // over these patterns, so its dual has a finite optimum.
    std::vector<pattern> first, recent;
    for (std::size_t s = 0; s < m; ++s) {
        pattern p{std::vector<std::int64_t>(m, 0), 0};
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            std::int64_t n = shapes[s].count;
            if (shapes[s].d1 > 0) n = std::min(n, kinds[k].c1 / shapes[s].d1);
            if (shapes[s].d2 > 0) n = std::min(n, kinds[k].c2 / shapes[s].d2);
            if (n > p.a[s]) p.a[s] = n, p.kind = k;
        }
        if (p.a[s] == 0) return false; // an item that fits in no bin: decided elsewhere
        first.push_back(p);
    }
    // With a packing known, each bin one pattern of its kind, so that the
    // limits can be priced; where it is not one, they are left out.
    std::map<std::int64_t, pattern> in_bin;
    bool limits = !bin_of.empty();
    for (std::size_t j = 0; limits && j < item_shape.size(); ++j) {
        if (item_shape[j] == no_shape) continue;
        const std::int64_t i = bin_of[j];
        limits = i >= 1 && i <= inst.bin_count;
        if (!limits) break;
        pattern& p = in_bin[i];
        if (p.a.empty()) p = {std::vector<std::int64_t>(m, 0), bin_kind[i - 1]};
        ++p.a[item_shape[j]];
    }
    std::map<std::pair<std::size_t, std::vector<std::int64_t>>, char> seen;
    for (auto it = in_bin.begin(); limits && it != in_bin.end(); ++it) {
        const pattern& p = it->second;
        __int128 load1 = 0, load2 = 0;
        for (std::size_t s = 0; s < m; ++s) {
            load1 += static_cast<__int128>(p.a[s]) * shapes[s].d1;
            load2 += static_cast<__int128>(p.a[s]) * shapes[s].d2;
        }
        limits = load1 <= kinds[p.kind].c1 && load2 <= kinds[p.kind].c2;
        if (limits && seen.emplace(std::make_pair(p.kind, p.a), 0).second) first.push_back(p);
    }
    if (!limits) first.resize(m);
    const std::size_t structural = m + (limits ? kinds.size() : 0);
    const auto deadline = start + std::chrono::duration_cast<clock_type::duration>(
                                      std::chrono::duration<double>(seconds));
    // The tableau made again from the patterns, by the primal simplex from
    // y = u = 0: from time to time, and whenever its numbers have drifted,
    // as a tableau's do over many pivots. The patterns kept are the first
    // ones and the most recent.
    dual_lp lp;
    auto rebuild = [&] {
        lp = dual_lp{m, structural, {}, {}, std::vector<double>(structural), {}, {}, 0, {}};
        for (std::size_t s = 0; s < m; ++s) lp.z[s] = -static_cast<double>(shapes[s].count);
        for (std::size_t k = m; k < structural; ++k)
            lp.z[k] = static_cast<double>(bins_of_kind[k - m]);
        for (const pattern& p : first) add_pattern(lp, p);
        if (recent.size() > 4 * m + 64)
            recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(4 * m + 64));
        for (const pattern& p : recent) add_pattern(lp, p);
        return primal(lp, 100000, deadline);
    };
    if (!rebuild()) return false;

    // Column generation: each kind's pattern of the most weight, added while
    // one weighs more than 1 + u. Any weights prove the bins that the
    // heaviest patterns of each kind need to hold them all (the
    // certificate's reading, and with one kind Farley's bound): the best
    // weights so far are kept, and the generation stops when its budget
    // runs out. The weights priced are the LP's moved halfway towards the
    // best so far (Wentges's smoothing), which cuts the rounds that the
    // LP's weights, jumping from one vertex to the next, would take; where
    // the patterns found there leave the LP's weights within their limits,
    // the LP's own are priced.
    std::vector<double> best_y;
    double best_bins = 0;
    auto price = [&](const std::vector<double>& weight, std::vector<double>& heaviest,
                     std::vector<pattern>& found) {
        found.clear();
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (elapsed() > seconds) return false; // the weights' proof is not complete
            pattern p{{}, k};
            std::vector<std::vector<std::int64_t>> others;
            solve_knapsack<double>(shapes, weight, kinds[k], 20000, p.a, heaviest[k], &others, 1.0);
            found.push_back(std::move(p));
            for (auto& a : others) found.push_back({std::move(a), k});
        }
        double total = 0;
        for (std::size_t s = 0; s < m; ++s)
            total += weight[s] * static_cast<double>(shapes[s].count);
        const double bins = bins_needed(total, heaviest, bins_of_kind);
        if (bins > best_bins) {
            best_bins = bins;
            best_y = weight;
        }
        return true;
    };
    // The patterns that the LP's weights y and limits u do not allow.
    auto cutting = [&](const std::vector<double>& y, std::vector<pattern>& found) {
        std::size_t kept = 0;
        for (pattern& p : found)
            if (weight_over_limit(p, y, m, limits) > 1 + 1e-7) std::swap(found[kept++], p);
        found.resize(kept);
    };
    std::vector<double> heaviest(kinds.size());
    std::vector<pattern> found;
    for (long round = 1;; ++round) {
        std::vector<double> y = solution(lp);
        if (!holds(lp, y) || round % 64 == 0) {
            if (!rebuild()) break;
            y = solution(lp);
        }
        const std::vector<double> weight(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(m));
        if (!best_y.empty()) {
            std::vector<double> between(m);
            for (std::size_t s = 0; s < m; ++s) between[s] = (weight[s] + best_y[s]) / 2;
            if (!price(between, heaviest, found)) break;
            cutting(y, found);
        }
        if (found.empty()) {
            if (!price(weight, heaviest, found)) break;
            cutting(y, found);
        }
        if (found.empty() || elapsed() > seconds || lp.t.size() + found.size() > max_patterns)
            break;
        // No weights prove more than the LP's value, rounded up; with the
        // bins of each kind counted, nor do they prove more than the bound
        // to beat once the LP's value is no more.
        const double most = std::ceil(lp.value - 1e-6);
        if (std::ceil(best_bins - 1e-6) >= most || (limits && most <= beat)) break;
        if (lp.t.size() > 2 * m + 64) drop_loose_rows(lp);
        for (pattern& p : found) {
            add_pattern(lp, p);
            recent.push_back(std::move(p));
        }
        if (!dual(lp, 100000, deadline) && !rebuild()) break;
    }
    if (best_bins <= 0) return false;

    // The certificate, in integers: weights scaled and rounded down, and
    // each kind's largest weight that fits, or an upper bound of it.
    const double scale = std::ldexp(1.0, 24);
    std::vector<std::int64_t> w(m);
    for (std::size_t s = 0; s < m; ++s)
        w[s] = static_cast<std::int64_t>(std::floor(std::max(0.0, best_y[s]) * scale));
    // Past the budget, each knapsack gets the root's bound alone.
    std::vector<std::int64_t> kind_value(kinds.size());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::vector<std::int64_t> taken;
        std::int64_t bound = 0;
        solve_knapsack<std::int64_t>(shapes, w, kinds[k], elapsed() > seconds ? 0 : 50000, taken,
                                     bound);
        kind_value[k] = bound;
    }
    cert.weights.resize(static_cast<std::size_t>(inst.item_count));
    cert.total = 0;
    for (std::int64_t j = 0; j < inst.item_count; ++j) {
        cert.weights[j] = item_shape[j] == no_shape ? 0 : w[item_shape[j]];
        cert.total += cert.weights[j];
    }
    cert.bin_values.resize(static_cast<std::size_t>(inst.bin_count));
    for (std::int64_t i = 0; i < inst.bin_count; ++i) cert.bin_values[i] = kind_value[bin_kind[i]];
    cert.bins = certified_bins(cert.bin_values, cert.total);
    return true;
}
