// The pattern bound's certificate: from weights to the bins they prove.
#include "bound/certificate.hpp"

#include <algorithm>
#include <functional>

// Values 5, 9, 4 and total 12 sort to 9, 5, 4 and reach 14 after two, giving 2; a total of 20
// exceeds their sum 18, giving 4. A total of 0 gives 0.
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

bound_certificate certify(const pattern_groups& g, const std::vector<std::int64_t>& shape_weights,
                          const knapsack_budget& budget) {
    std::vector<knapsack_bound> type_value(g.types.size());
    // Bins of one type share its capacities, so one knapsack per type serves them all.
    for (std::size_t t = 0; t < g.types.size(); ++t)
        type_value[t] = knapsack_upper_bound(g.shapes, shape_weights, g.types[t], budget);
    bound_certificate cert;
    cert.weights.resize(g.shape_of_item.size());
    for (std::size_t j = 0; j < g.shape_of_item.size(); ++j) {
        const std::size_t s = g.shape_of_item[j];
        // Such an item has no entry in shape_weights to look up.
        cert.weights[j] = s == no_shape ? 0 : shape_weights[s];
        cert.total += cert.weights[j];
    }
    cert.bin_values.resize(g.type_of_bin.size());
    cert.value_exact.resize(g.type_of_bin.size());
    for (std::size_t i = 0; i < g.type_of_bin.size(); ++i) {
        cert.bin_values[i] = type_value[g.type_of_bin[i]].value;
        cert.value_exact[i] = type_value[g.type_of_bin[i]].exact;
    }
    // A value that is only an upper bound can lower this count but never raise it, so the bound
    // holds even where a knapsack was cut short.
    cert.bins = certified_bins(cert.bin_values, cert.total);
    return cert;
}
