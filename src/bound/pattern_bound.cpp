// The pattern bound's driver: the instance grouped, the generation run
// within its time, and its weights certified within what time is left.
#include "bound/pattern_bound.hpp"

#include <algorithm>
#include <cmath>

#include "bound/column_generation.hpp"
#include "bound/pattern_groups.hpp"

namespace {

// The certificate's weights keep 24 bits of each: rounding down loses less
// than 2^-24 of a weight per item, far less than the fraction of a bin the
// bound rounds away, and the sums stay far within 63 bits.
const double weight_scale = std::ldexp(1.0, 24);
// The most nodes of each type's search for the certificate, more than a
// pricing's, as the bin values are the proof: a search cut short gives a
// weaker bound, never an unsound one.
constexpr long certify_nodes = 50000;

} // namespace

std::vector<std::int64_t> integer_weights(const std::vector<double>& weights) {
    std::vector<std::int64_t> w(weights.size());
    for (std::size_t s = 0; s < weights.size(); ++s)
        w[s] = static_cast<std::int64_t>(std::floor(std::max(0.0, weights[s]) * weight_scale));
    return w;
}

bool pattern_bound(const instance& inst, const std::vector<std::int64_t>& bin_of, std::int64_t beat,
                   double seconds, bound_certificate& cert) {
    const auto start = generation_clock::now();
    pattern_groups g;
    if (!group_instance(inst, g)) return false;
    column_generation gen;
    if (!start_generation(g, bin_of, start, seconds, gen)) return false;
    run_generation(gen, beat);
    if (gen.best_bins <= 0) return false;
    // Past the budget, each type's knapsack gets a bound at once: the
    // smaller of the root's relaxation and a coarse programme's.
    const bool late = seconds_spent(gen) > seconds;
    const knapsack_budget budget{late ? 0 : certify_nodes, exact_steps_left(gen),
                                 bound_steps / static_cast<double>(g.types.size())};
    cert = certify(g, integer_weights(gen.best_weights), budget);
    return true;
}
