#include "decode/pattern_bound.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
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

// The most cells, and cells times pieces, of the dynamic programme.
constexpr double max_cells = 2e6, max_steps = 6e7;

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
                    const kind& whole_bin, std::vector<std::int64_t>& taken) {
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
    const std::size_t cells = w1 * w2;
    std::vector<V> best(cells, V(0));
    std::vector<std::vector<bool>> took(pieces.size());
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const shape& sh = shapes[pieces[p].s];
        const std::int64_t d1 = sh.d1 * pieces[p].n, d2 = sh.d2 * pieces[p].n;
        const V v = value[pieces[p].s] * static_cast<V>(pieces[p].n);
        took[p].assign(cells, false);
        if (d1 > bin.c1 || d2 > bin.c2) continue;
        for (std::int64_t a = bin.c1; a >= d1; --a) {
            for (std::int64_t b = bin.c2; b >= d2; --b) {
                const std::size_t at =
                    static_cast<std::size_t>(a) * w2 + static_cast<std::size_t>(b);
                const std::size_t from =
                    static_cast<std::size_t>(a - d1) * w2 + static_cast<std::size_t>(b - d2);
                if (best[from] + v > best[at]) {
                    best[at] = best[from] + v;
                    took[p][at] = true;
                }
            }
        }
    }
    taken.assign(shapes.size(), 0);
    std::int64_t a = bin.c1, b = bin.c2;
    for (std::size_t p = pieces.size(); p-- > 0;) {
        const std::size_t at = static_cast<std::size_t>(a) * w2 + static_cast<std::size_t>(b);
        if (!took[p][at]) continue;
        taken[pieces[p].s] += pieces[p].n;
        a -= shapes[pieces[p].s].d1 * pieces[p].n;
        b -= shapes[pieces[p].s].d2 * pieces[p].n;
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

// The knapsack's answer: the best value found, and, when the search ended
// within its limit, whether it is exact; an upper bound in `bound` always
// (the exact value, or the root's relaxation). By the dynamic programme
// where it is cheap, exact.
template <typename V>
V solve_knapsack(const std::vector<shape>& shapes, const std::vector<V>& value, const kind& bin,
                 long node_limit, std::vector<std::int64_t>& taken, V& bound) {
    if (by_loads_fits(shapes, value, bin)) {
        bound = knapsack_by_loads(shapes, value, bin, taken);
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

// The relaxation's dual, max sum count_j y_j subject to every pattern's
// weight at most 1 and y >= 0, over the patterns found so far: a dense
// simplex tableau, started at y = 0 by the primal simplex and kept optimal,
// as patterns come, by the dual simplex.
struct dual_lp {
    std::size_t m;                      // shapes: the structural columns 0..m-1
    std::vector<std::vector<double>> t; // rows: a pattern each; columns: shapes, then slacks
    std::vector<double> rhs;
    std::vector<double> z; // reduced costs, max: optimal when none is negative
    std::vector<std::size_t> basic;
    double value = 0;
};

constexpr double eps = 1e-9; // below it, a reduced cost or a value is 0

void pivot(dual_lp& lp, std::size_t r, std::size_t c) {
    std::vector<double>& row = lp.t[r];
    const double p = row[c];
    for (double& v : row) v /= p;
    lp.rhs[r] /= p;
    for (std::size_t i = 0; i < lp.t.size(); ++i) {
        if (i == r) continue;
        const double f = lp.t[i][c];
        if (std::fabs(f) < 1e-15) continue;
        std::vector<double>& other = lp.t[i];
        for (std::size_t j = 0; j < row.size(); ++j) other[j] -= f * row[j];
        other[c] = 0;
        lp.rhs[i] -= f * lp.rhs[r];
    }
    const double f = lp.z[c];
    if (std::fabs(f) > 0) {
        for (std::size_t j = 0; j < row.size(); ++j) lp.z[j] -= f * row[j];
        lp.z[c] = 0;
        lp.value -= f * lp.rhs[r];
    }
    lp.basic[r] = c;
}

// Adds the pattern's row, in the current basis, with its slack basic.
void add_pattern(dual_lp& lp, const std::vector<std::int64_t>& a) {
    const std::size_t n = lp.z.size() + 1;
    for (std::vector<double>& row : lp.t) row.push_back(0);
    lp.z.push_back(0);
    std::vector<double> row(n, 0);
    for (std::size_t j = 0; j < lp.m; ++j) row[j] = static_cast<double>(a[j]);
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
        std::size_t r = lp.t.size();
        double ratio = 0;
        for (std::size_t i = 0; i < lp.t.size(); ++i) {
            if (lp.t[i][c] <= eps) continue;
            const double q = lp.rhs[i] / lp.t[i][c];
            if (r == lp.t.size() || q < ratio) r = i, ratio = q;
        }
        if (r == lp.t.size()) return false; // unbounded: the patterns do not bound it yet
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
        std::size_t c = lp.z.size();
        double ratio = 0;
        for (std::size_t j = 0; j < lp.z.size(); ++j) {
            if (lp.t[r][j] >= -eps) continue;
            const double q = lp.z[j] / -lp.t[r][j];
            if (c == lp.z.size() || q < ratio) c = j, ratio = q;
        }
        if (c == lp.z.size()) return false;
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
        if (lp.basic[i] >= lp.m && lp.rhs[i] > 1e-6) drop_row[i] = 1, drop_column[lp.basic[i]] = 1;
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
    squeeze(lp.z);
}

std::vector<double> solution(const dual_lp& lp) {
    std::vector<double> y(lp.m, 0);
    for (std::size_t i = 0; i < lp.t.size(); ++i)
        if (lp.basic[i] < lp.m) y[lp.basic[i]] = std::max(0.0, lp.rhs[i]);
    return y;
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

bool pattern_bound(const instance& inst, double seconds, bound_certificate& cert) {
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

    // The first patterns: each shape alone, as many as fit in a bin of the
    // kind that takes the most. They bound the dual, and stay in it.
    std::vector<std::vector<std::int64_t>> first, recent;
    for (std::size_t s = 0; s < m; ++s) {
        std::int64_t most = 0;
        for (const kind& b : kinds) {
            std::int64_t n = shapes[s].count;
            if (shapes[s].d1 > 0) n = std::min(n, b.c1 / shapes[s].d1);
            if (shapes[s].d2 > 0) n = std::min(n, b.c2 / shapes[s].d2);
            most = std::max(most, n);
        }
        if (most == 0) return false; // an item that fits in no bin: decided elsewhere
        std::vector<std::int64_t> a(m, 0);
        a[s] = most;
        first.push_back(a);
    }
    const auto deadline = start + std::chrono::duration_cast<clock_type::duration>(
                                      std::chrono::duration<double>(seconds));
    // The tableau made again from the patterns, by the primal simplex from
    // y = 0: from time to time, and whenever its numbers have drifted, as a
    // tableau's do over many pivots. The patterns kept are the first ones
    // and the most recent.
    dual_lp lp;
    auto rebuild = [&] {
        lp = dual_lp{m, {}, {}, std::vector<double>(m), {}, 0};
        for (std::size_t s = 0; s < m; ++s) lp.z[s] = -static_cast<double>(shapes[s].count);
        for (const auto& a : first) add_pattern(lp, a);
        if (recent.size() > 4 * m + 64)
            recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(4 * m + 64));
        for (const auto& a : recent) add_pattern(lp, a);
        return primal(lp, 100000, deadline);
    };
    if (!rebuild()) return false;

    // Column generation: the pattern of the most weight for each kind, added
    // while one weighs more than 1. Any weights, scaled down by the most a
    // pattern weighs, are a dual solution: the best such so far is kept
    // (Farley's bound), and the generation stops when its budget runs out.
    std::vector<double> best_y;
    double best_value = -1;
    for (long round = 1;; ++round) {
        std::vector<double> y = solution(lp);
        // No weight can be above 1, a pattern of one item being at most 1.
        bool drifted = false;
        for (double v : y) drifted = drifted || !(v <= 1 + 1e-6);
        if (drifted || round % 64 == 0) {
            if (!rebuild()) break;
            y = solution(lp);
        }
        double heaviest = 0;
        std::vector<std::vector<std::int64_t>> found;
        bool priced = true;
        for (const kind& b : kinds) {
            if (elapsed() > seconds) {
                priced = false; // the weights are not known to be a dual solution
                break;
            }
            std::vector<std::int64_t> taken;
            double bound = 0;
            const double got = solve_knapsack<double>(shapes, y, b, 20000, taken, bound);
            heaviest = std::max(heaviest, bound);
            if (got > 1 + 1e-7) found.push_back(taken);
        }
        if (!priced) break;

        double total = 0;
        for (std::size_t s = 0; s < m; ++s) total += y[s] * static_cast<double>(shapes[s].count);
        const double scaled = total / std::max(1.0, heaviest);
        if (scaled > best_value) {
            best_value = scaled;
            best_y = y;
            for (double& v : best_y) v /= std::max(1.0, heaviest);
        }
        if (found.empty() || elapsed() > seconds || lp.t.size() + found.size() > max_patterns)
            break;
        if (std::ceil(scaled - 1e-6) >= std::ceil(total - 1e-6)) break; // Farley meets the LP
        if (lp.t.size() > 2 * m + 64) drop_loose_rows(lp);
        for (const auto& a : found) {
            add_pattern(lp, a);
            recent.push_back(a);
        }
        if (!dual(lp, 100000, deadline) && !rebuild()) break;
    }
    if (best_value <= 0) return false;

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
