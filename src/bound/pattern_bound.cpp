#include "bound/pattern_bound.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "bound/knapsack.hpp"
#include "bound/pattern_lp.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::size_t max_shapes = 400, max_kinds = 100;
constexpr std::size_t max_patterns = 1500;
// The steps (cells times pieces) of the knapsacks' dynamic programmes,
// each about a nanosecond: the coarse pricing's, about a millisecond; a
// finer one's where that finds no pattern; the exact one's at last, and
// the coarse one's that bounds a search cut short, in all the kinds
// together, as the certificate's, and never more than the time left takes.
constexpr double coarse_price_steps = 3e6, fine_price_steps = 6e7, exact_steps = 3e8,
                 bound_steps = 3e7, steps_per_second = 1e9;

// A pattern's weight less its kind's u, where the LP prices the limits:
// the solution allows the pattern where this is at most 1.
double weight_over_limit(const pattern& p, const std::vector<double>& y, std::size_t m,
                         bool limits) {
    double w = limits ? -y[m + p.kind] : 0;
    for (std::size_t s = 0; s < m; ++s) w += static_cast<double>(p.a[s]) * y[s];
    return w;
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
    // The LP and the pricing over every kind grow with these: beyond them
    // the bound is not tried.
    const std::size_t m = shapes.size();
    if (m == 0 || kinds.empty() || m > max_shapes || kinds.size() > max_kinds) return false;

    std::vector<std::int64_t> bins_of_kind(kinds.size(), 0);
    for (std::size_t k : bin_kind) ++bins_of_kind[k];

    // The first patterns: each shape alone, as many as fit in a bin of the
    // kind that takes the most, and the bins of the packing known. They
    // bound the dual, and stay in it: without limits the first alone do;
    // with them, the known packing is a solution of the covering model
    // over these patterns, so its dual has a finite optimum.
    std::vector<pattern> first;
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
    const auto deadline = start + std::chrono::duration_cast<clock_type::duration>(
                                      std::chrono::duration<double>(seconds));
    auto left = [&] { return std::chrono::duration<double>(deadline - clock_type::now()).count(); };
    std::vector<std::int64_t> counts(m);
    for (std::size_t s = 0; s < m; ++s) counts[s] = shapes[s].count;
    master_lp lp = master_start(counts, limits ? bins_of_kind : std::vector<std::int64_t>{});
    master_add(lp, first);
    if (!master_solve(lp, left())) return false;

    // Column generation: each kind's pattern of the most weight, added while
    // one weighs more than 1 + u. Any weights prove the bins that the
    // heaviest patterns of each kind need to hold them all (the
    // certificate's reading, and with one kind Farley's bound): the best
    // weights so far are kept, and the generation stops when its budget
    // runs out. The weights priced are the LP's moved halfway towards the
    // best so far (Wentges's smoothing), which cuts the rounds that the
    // LP's weights, jumping from one vertex to the next, would take; where
    // the patterns found there leave the LP's weights within their limits,
    // the LP's own are priced, by coarse knapsacks first and then by exact
    // ones.
    std::vector<double> best_y;
    double best_bins = 0;
    const double kind_count = static_cast<double>(kinds.size());
    knapsack_room room;
    auto exact_steps_left = [&] {
        return std::min(exact_steps, std::max(0.0, seconds - elapsed()) * steps_per_second) /
               kind_count;
    };
    auto price = [&](const std::vector<double>& weight, double coarse,
                     std::vector<double>& heaviest, std::vector<pattern>& found) {
        found.clear();
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            // The first weights are priced whole whatever the budget, so
            // that any budget gives a certificate; later ones stop at it,
            // their proof not complete.
            if (!best_y.empty() && elapsed() > seconds) return false;
            pattern p{{}, k};
            std::vector<std::vector<std::int64_t>> others;
            const knapsack_effort effort{20000, coarse, exact_steps_left(),
                                         bound_steps / kind_count};
            solve_knapsack<double>(shapes, weight, kinds[k], effort, p.a, heaviest[k], &others, 1.0,
                                   &room);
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
    for (;;) {
        const std::vector<double> y = master_duals(lp);
        const std::vector<double> weight(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(m));
        if (!best_y.empty()) {
            std::vector<double> between(m);
            for (std::size_t s = 0; s < m; ++s) between[s] = (weight[s] + best_y[s]) / 2;
            if (!price(between, coarse_price_steps, heaviest, found)) break;
            cutting(y, found);
        }
        // The coarse units may miss a pattern that cuts: finer ones, and
        // at last the exact knapsack, where they find none.
        bool priced = true;
        for (double steps : {coarse_price_steps, fine_price_steps, 0.0}) {
            if (!found.empty()) break;
            priced = price(weight, steps, heaviest, found);
            if (!priced) break;
            cutting(y, found);
        }
        if (!priced) break;
        if (found.empty() || elapsed() > seconds) break;
        // No weights prove more than the LP's value, rounded up; with the
        // bins of each kind counted, nor do they prove more than the bound
        // to beat once the LP's value is no more.
        const double most = std::ceil(master_value(lp) - 1e-6);
        if (std::ceil(best_bins - 1e-6) >= most || (limits && most <= beat)) break;
        if (master_columns(lp) > first.size() + 4 * m + 64) master_drop_loose(lp, 1e-3);
        if (master_columns(lp) + found.size() > max_patterns) break;
        master_add(lp, found);
        if (!master_solve(lp, left())) break;
    }
    if (best_bins <= 0) return false;

    // The certificate, in integers: weights scaled and rounded down, and
    // each kind's largest weight that fits, or an upper bound of it.
    const double scale = std::ldexp(1.0, 24);
    std::vector<std::int64_t> w(m);
    for (std::size_t s = 0; s < m; ++s)
        w[s] = static_cast<std::int64_t>(std::floor(std::max(0.0, best_y[s]) * scale));
    // Past the budget, each knapsack gets a bound at once: the smaller of
    // the root's relaxation and a coarse programme's.
    std::vector<std::int64_t> kind_value(kinds.size());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::vector<std::int64_t> taken;
        std::int64_t bound = 0;
        const knapsack_effort effort{elapsed() > seconds ? 0 : 50000, 0, exact_steps_left(),
                                     bound_steps / kind_count};
        solve_knapsack<std::int64_t>(shapes, w, kinds[k], effort, taken, bound);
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
