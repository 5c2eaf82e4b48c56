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
// The least time of the certificate's searches, all types together, even
// where the generation has spent the budget: the bin values are the
// proof, and a search cut short gives a weaker bound, never an unsound
// one.
constexpr double least_certify_seconds = 0.1;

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
    // The time left, or at least the least, shared by the types.
    const double types = static_cast<double>(g.types.size());
    const double certify_seconds = std::max(least_certify_seconds, seconds - seconds_spent(gen));
    const knapsack_budget budget{certify_seconds * states_per_second / types,
                                 certify_seconds * steps_per_second / types, bound_steps / types};
    cert = certify(g, integer_weights(gen.best_weights), budget);
    return true;
}
