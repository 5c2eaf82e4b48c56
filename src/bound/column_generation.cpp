// The column generation of the pattern bound, its rounds and its pricing.
#include "bound/column_generation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace {

// The states of a pricing's first search, a few milliseconds: one cut
// short that finds no pattern that cuts is run again with this many times
// more, as far as the time left allows, as it proves nothing of the LP.
constexpr double pricing_states = 2e5, more_states = 8;
// A pattern cuts where its weight passes 1 + u by more than this: ten
// times the LP's own tolerance of a reduced cost (bound/pattern_lp.hpp),
// so that a column that cuts is one the LP lets in, whatever its scaling.
// A pattern that cuts by less, which the LP would leave out, came back
// round after round with the LP unchanged.
constexpr double cut_tolerance = 1e-6;
// The LP's value, and the bins the weights prove, a rounding error above
// an integer are that integer: no bound of the weights proves more than
// ceil(value - value_slack).
constexpr double value_slack = 1e-6;
// The columns out of the basis that cost this much more than their weight
// are dropped once the LP holds more than the first patterns and these
// per shape and in all: their way back into the basis is long, and the
// LP's optimum stays as it is.
constexpr double loose_reduced_cost = 1e-3;
constexpr std::size_t kept_per_shape = 4, kept_besides = 64;
// The exchanges of an item for a smaller one (bound/pattern_lp.hpp) that
// the LP is given at most, per shape: in two resources, where few shapes
// are ordered, the fewest that order them all are many more.
constexpr std::size_t exchanges_per_shape = 4;

// A pattern's weight less its type's u, where the LP counts the types'
// bins: the solution allows the pattern where this is at most 1.
double weight_over_limit(const pattern& p, const std::vector<double>& y, std::size_t m,
                         bool counts_types) {
    double w = counts_types ? -y[m + p.type] : 0;
    for (std::size_t s = 0; s < m; ++s) w += static_cast<double>(p.a[s]) * y[s];
    return w;
}

// The bins that weights prove, as a real number, given each type's
// heaviest pattern and its bins: as many of the heaviest as the total
// weight needs, the last one in part; beyond all bins, one more.
double bins_needed(double total, const std::vector<double>& heaviest,
                   const std::vector<std::int64_t>& bins_of_type) {
    std::vector<std::size_t> order(heaviest.size());
    for (std::size_t t = 0; t < order.size(); ++t) order[t] = t;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return heaviest[a] > heaviest[b]; });
    double bins = 0;
    for (std::size_t t : order) {
        const double n = static_cast<double>(bins_of_type[t]);
        if (heaviest[t] <= 0) break;
        if (total <= n * heaviest[t]) return bins + total / heaviest[t];
        total -= n * heaviest[t];
        bins += n;
    }
    return bins + 1;
}

// The first patterns: each shape alone, as many as fit in a bin of the
// type that takes the most; none where a shape fits in no bin (decided
// elsewhere). They bound the dual, and stay in it: without the bins
// counted the first alone do.
bool single_shapes(const pattern_groups& g, std::vector<pattern>& first) {
    const std::size_t m = g.shapes.size();
    for (std::size_t s = 0; s < m; ++s) {
        pattern p{std::vector<std::int64_t>(m, 0), 0};
        for (std::size_t t = 0; t < g.types.size(); ++t) {
            std::int64_t n = g.shapes[s].count;
            if (g.shapes[s].d1 > 0) n = std::min(n, g.types[t].c1 / g.shapes[s].d1);
            if (g.shapes[s].d2 > 0) n = std::min(n, g.types[t].c2 / g.shapes[s].d2);
            if (n > p.a[s]) p.a[s] = n, p.type = t;
        }
        if (p.a[s] == 0) return false;
        first.push_back(p);
    }
    return true;
}

// With a packing known, each of its bins up to last_bin one pattern of
// its type, added once each. With all its bins, the LP can count the bins
// of each type: the known packing is then a solution of the covering
// model over the first patterns, so its dual has a finite optimum. With
// some, they start the LP near the packing, rounds ahead of the shapes
// alone. False, and none added, where an item lies in no bin of the
// instance or a bin holds more than its capacities.
bool known_packing(const pattern_groups& g, const std::vector<std::int64_t>& bin_of,
                   std::int64_t last_bin, std::vector<pattern>& first) {
    const std::size_t m = g.shapes.size();
    const std::int64_t bins = static_cast<std::int64_t>(g.type_of_bin.size());
    std::map<std::int64_t, pattern> in_bin;
    for (std::size_t j = 0; j < g.shape_of_item.size(); ++j) {
        if (g.shape_of_item[j] == no_shape) continue;
        const std::int64_t i = bin_of[j];
        if (i < 1 || i > bins) return false;
        if (i > last_bin) continue;
        pattern& p = in_bin[i];
        if (p.a.empty()) p = {std::vector<std::int64_t>(m, 0), g.type_of_bin[i - 1]};
        ++p.a[g.shape_of_item[j]];
    }
    std::vector<pattern> more;
    std::map<std::pair<std::size_t, std::vector<std::int64_t>>, char> seen;
    for (const auto& at : in_bin) {
        const pattern& p = at.second;
        __int128 load1 = 0, load2 = 0;
        for (std::size_t s = 0; s < m; ++s) {
            load1 += static_cast<__int128>(p.a[s]) * g.shapes[s].d1;
            load2 += static_cast<__int128>(p.a[s]) * g.shapes[s].d2;
        }
        if (load1 > g.types[p.type].c1 || load2 > g.types[p.type].c2) return false;
        if (seen.emplace(std::make_pair(p.type, p.a), 0).second) more.push_back(p);
    }
    first.insert(first.end(), more.begin(), more.end());
    return true;
}

// The exchanges that let an item of a shape stand for one of a smaller
// one (no larger demand of either resource), so that the LP's weights
// rise with the items' size: for each shape the least of those larger
// than it, as far as they go in order of demand (each shape's next in
// one resource), up to exchanges_per_shape each.
std::vector<std::pair<std::size_t, std::size_t>> exchanges(const pattern_groups& g) {
    const std::vector<shape>& sh = g.shapes;
    std::vector<std::size_t> order(sh.size());
    for (std::size_t s = 0; s < order.size(); ++s) order[s] = s;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sh[a].d1 != sh[b].d1 ? sh[a].d1 < sh[b].d1 : sh[a].d2 < sh[b].d2;
    });
    std::vector<std::pair<std::size_t, std::size_t>> pairs; // larger, smaller
    for (std::size_t x = 0; x < order.size(); ++x) {
        const shape& small = sh[order[x]];
        std::size_t made = 0;
        std::int64_t least_second = std::numeric_limits<std::int64_t>::max();
        for (std::size_t z = x + 1; z < order.size() && made < exchanges_per_shape; ++z) {
            const shape& large = sh[order[z]];
            // Later ones have no less of the first demand: one of no less
            // of the second is larger, and the least of those, one of less
            // of the second than every one taken so far.
            if (large.d2 < small.d2 || large.d2 >= least_second) continue;
            least_second = large.d2;
            pairs.push_back({order[z], order[x]});
            ++made;
        }
    }
    return pairs;
}

// The seconds left of the budget.
double seconds_left(const column_generation& gen) {
    const auto deadline = gen.start + std::chrono::duration_cast<generation_clock::duration>(
                                          std::chrono::duration<double>(gen.seconds));
    return std::chrono::duration<double>(deadline - generation_clock::now()).count();
}

// Each type's heaviest patterns at these weights, in `found`, and the
// bins the weights prove, kept where they prove the most so far; whether
// every type's pricing was exact in `exact`. The first weights are priced
// whole whatever the budget, so that any budget gives a certificate; later
// ones stop at it (false), their proof not complete.
bool price(column_generation& gen, const std::vector<double>& weight, double states) {
    const pattern_groups& g = *gen.g;
    gen.found.clear();
    gen.exact = true;
    for (std::size_t t = 0; t < g.types.size(); ++t) {
        if (!gen.best_weights.empty() && seconds_spent(gen) > gen.seconds) return false;
        // A search cut short is run again: its bound need not be made
        // tighter by a coarse programme's.
        const knapsack_budget budget{states_left(gen, states), exact_steps_left(gen), 0};
        priced_sets p =
            price_knapsack(g.shapes, weight, g.types[t], budget, 1 + cut_tolerance, gen.room);
        gen.heaviest[t] = p.bound;
        gen.exact = gen.exact && p.exact;
        gen.found.push_back({std::move(p.best), t});
        for (auto& a : p.others) gen.found.push_back({std::move(a), t});
    }
    double total = 0;
    for (std::size_t s = 0; s < g.shapes.size(); ++s)
        total += weight[s] * static_cast<double>(g.shapes[s].count);
    const double bins = bins_needed(total, gen.heaviest, g.bins_of_type);
    if (bins > gen.best_bins) {
        gen.best_bins = bins;
        gen.best_weights = weight;
    }
    return true;
}

// Keeps of the patterns found those that the LP's weights y and prices u
// do not allow.
void keep_cutting(column_generation& gen, const std::vector<double>& y) {
    std::size_t kept = 0;
    for (pattern& p : gen.found)
        if (weight_over_limit(p, y, gen.g->shapes.size(), gen.counts_types) > 1 + cut_tolerance)
            std::swap(gen.found[kept++], p);
    gen.found.resize(kept);
}

// One round's pricing: the LP's weights moved halfway towards the best so
// far (Wentges's smoothing), which cuts the rounds that the LP's weights,
// jumping from one vertex to the next, would take; then the LP's own,
// and the patterns of both that cut at the LP's weights kept. A search of
// the LP's own cut short that finds none, where the other found none, is
// no proof that none cuts: it runs again with more states. False where
// the budget ran out.
bool price_round(column_generation& gen, const std::vector<double>& y) {
    const std::size_t m = gen.g->shapes.size();
    const std::vector<double> weight(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(m));
    gen.found.clear();
    if (!gen.best_weights.empty()) {
        std::vector<double> between(m);
        for (std::size_t s = 0; s < m; ++s) between[s] = (weight[s] + gen.best_weights[s]) / 2;
        if (!price(gen, between, gen.first_states)) return false;
        keep_cutting(gen, y);
    }
    std::vector<pattern> between_found;
    between_found.swap(gen.found);
    for (double states = gen.first_states;; states *= more_states) {
        if (!price(gen, weight, states)) return false;
        keep_cutting(gen, y);
        if (!gen.found.empty() || gen.exact || !between_found.empty()) break;
        if (seconds_spent(gen) > gen.seconds) return false;
    }
    for (pattern& p : between_found)
        if (std::find_if(gen.found.begin(), gen.found.end(), [&](const pattern& q) {
                return q.type == p.type && q.a == p.a;
            }) == gen.found.end())
            gen.found.push_back(std::move(p));
    return true;
}

} // namespace

double seconds_spent(const column_generation& gen) {
    return std::chrono::duration<double>(generation_clock::now() - gen.start).count();
}

double states_left(const column_generation& gen, double states) {
    const double time_left = std::max(0.0, gen.seconds - seconds_spent(gen));
    return std::min(states,
                    time_left * states_per_second / static_cast<double>(gen.g->types.size()));
}

double exact_steps_left(const column_generation& gen) {
    const double time_left = std::max(0.0, gen.seconds - seconds_spent(gen));
    return std::min(exact_steps, time_left * steps_per_second) /
           static_cast<double>(gen.g->types.size());
}

bool start_generation(const pattern_groups& g, const std::vector<std::int64_t>& bin_of,
                      generation_clock::time_point start, double seconds, column_generation& gen) {
    gen.g = &g;
    gen.start = start;
    gen.seconds = seconds;
    gen.first_states = pricing_states;
    std::vector<pattern>& first = gen.first;
    if (!single_shapes(g, first)) return false;
    // With one type, a limit of its bins proves nothing that the
    // certificate does not (it counts the bins there are), and a packing
    // of many bins would give the LP as many columns.
    const std::int64_t all_bins = static_cast<std::int64_t>(g.type_of_bin.size());
    gen.counts_types =
        g.types.size() > 1 && !bin_of.empty() && known_packing(g, bin_of, all_bins, first);
    if (g.types.size() == 1 && !bin_of.empty()) {
        const std::size_t some = kept_per_shape * g.shapes.size() + kept_besides;
        known_packing(g, bin_of, static_cast<std::int64_t>(some), first);
    }
    std::vector<std::int64_t> counts(g.shapes.size());
    for (std::size_t s = 0; s < g.shapes.size(); ++s) counts[s] = g.shapes[s].count;
    gen.lp = master_start(counts, gen.counts_types ? g.bins_of_type : std::vector<std::int64_t>{});
    master_add_exchanges(gen.lp, exchanges(g));
    master_add(gen.lp, first);
    gen.heaviest.assign(g.types.size(), 0);
    return master_solve(gen.lp, seconds_left(gen));
}

void run_generation(column_generation& gen, std::int64_t beat) {
    const std::size_t m = gen.g->shapes.size();
    for (;;) {
        const std::vector<double> y = master_duals(gen.lp);
        if (!price_round(gen, y)) break;
        if (gen.found.empty() || seconds_spent(gen) > gen.seconds) break;
        // No weights prove more than the LP's value, rounded up; with the
        // bins of each type counted, or with one type, nor do they prove
        // more than the bound to beat once the LP's value is no more.
        const double most = std::ceil(master_value(gen.lp) - value_slack);
        const bool bounds_all = gen.counts_types || gen.g->types.size() == 1;
        if (std::ceil(gen.best_bins - value_slack) >= most || (bounds_all && most <= beat)) break;
        if (master_columns(gen.lp) - gen.lp.exchanges >
            gen.first.size() + kept_per_shape * m + kept_besides)
            master_drop_loose(gen.lp, loose_reduced_cost);
        const double before = master_value(gen.lp);
        master_add(gen.lp, gen.found);
        if (!master_solve(gen.lp, seconds_left(gen))) break;
        // The LP as it was, none of the new columns taken: it is solved as
        // far as its tolerance goes.
        if (master_value(gen.lp) >= before && !master_took_last(gen.lp, gen.found.size())) break;
    }
}
