/*
 * Turns a solver's true and false variables into bins with their items and loads, and gathers the
 * broken rules it finds as lines of text. decode_packing first drops out-of-range literals, then
 * groups the rest by variable and turns the true ones into used bins or item placements. Loads are
 * summed from those placements before check_loads compares them with the capacities, so the steps
 * must keep this order. A violation does not stop the decoding: later checks still run on what
 * remains.
 */
#include "packing.hpp"

#include <algorithm>

#include "decimal.hpp"
#include "numbering.hpp"

namespace {

std::string quoted(const std::string& name) {
    return "'" + name + "'";
}

// 'a', 'a' and 'b', 'a', 'b' and 'c'
std::string name_list(const std::vector<std::string>& all, const std::vector<std::int64_t>& which) {
    std::string text;
    for (std::size_t k = 0; k < which.size(); ++k) {
        if (k > 0) text += k + 1 == which.size() ? " and " : ", ";
        // The numbers in which count from 1, hence the - 1.
        text += quoted(all[which[k] - 1]);
    }
    return text;
}

void check_loads(const std::string& bin, const char* resource, __int128 load, bool used,
                 std::int64_t capacity, std::vector<std::string>& violations) {
    if (used && load > capacity)
        violations.push_back("bin " + bin + " holds a " + resource + " load of " +
                             int128_decimal(load) + ", more than its capacity " +
                             std::to_string(capacity));
    if (!used && load > 0)
        violations.push_back("bin " + bin + " is not used but holds a " + resource + " load of " +
                             int128_decimal(load) + ", more than 0");
}

} // namespace

std::string int128_decimal(__int128 v) {
    char text[max_i128_chars];
    return std::string(text, format_i128(text, v));
}

void decode_packing(const instance& inst, const instance_names& names, const solver_answer& answer,
                    packing& result, std::vector<std::string>& violations) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    const std::int64_t variables = variable_count(n, m);
    result.bins.assign(static_cast<std::size_t>(n), bin_content{false, 0, 0, {}});
    result.bins_used = 0;

    // Literals in index order, so that a variable given twice stands together.
    std::vector<literal> literals;
    literals.reserve(answer.literals.size());
    for (const literal& l : answer.literals) {
        // A literal outside the range is reported and dropped here, because the variable is later
        // used to index bins and items without another check.
        if (l.variable < 1 || l.variable > variables)
            violations.push_back("line " + std::to_string(l.line) + ": variable x" +
                                 std::to_string(l.variable) + " is out of range 1 to " +
                                 std::to_string(variables));
        else
            literals.push_back(l);
    }
    std::stable_sort(literals.begin(), literals.end(),
                     [](const literal& a, const literal& b) { return a.variable < b.variable; });

    // Which bins hold each item, by the numbering n + (i-1)m + j.
    std::vector<std::vector<std::int64_t>> bins_of(static_cast<std::size_t>(m));
    // The header has no step: the inner loop moves k past the whole run of one variable, so each
    // variable is judged once and a repeated true literal cannot count a bin twice.
    for (std::size_t k = 0; k < literals.size();) {
        const std::int64_t variable = literals[k].variable;
        bool given_true = false, given_false = false;
        for (; k < literals.size() && literals[k].variable == variable; ++k)
            (literals[k].value ? given_true : given_false) = true;
        // A contradictory variable counts as not true, so an item whose only placement is
        // contradictory is also reported as being in no bin.
        if (given_true && given_false) {
            violations.push_back("variable x" + std::to_string(variable) +
                                 " is given both true and false");
            continue;
        }
        if (!given_true) continue;
        if (variable <= n) {
            result.bins[variable - 1].used = true;
            ++result.bins_used;
        } else {
            // With n = 3 and m = 4, variable 10 gives offset 6: 6 % 4 = 2 is the index of item 3,
            // and 6 / 4 + 1 = 2 is the bin. With no items the range ends at n, so this division by
            // m is not reached.
            const std::int64_t offset = variable - n - 1;
            bins_of[offset % m].push_back(offset / m + 1);
        }
    }

    for (std::int64_t j = 1; j <= m; ++j) {
        std::vector<std::int64_t>& bins = bins_of[j - 1];
        std::sort(bins.begin(), bins.end());
        const std::string item = quoted(names.items[j - 1]);
        if (bins.empty()) violations.push_back("item " + item + " is in no bin");
        if (bins.size() > 1)
            violations.push_back("item " + item + " is in bins " + name_list(names.bins, bins));
        const item_record demand = item_at(inst, j);
        // An item in several bins adds its full demand to each of them, so one misplacement can
        // also cause load violations.
        for (std::int64_t i : bins) {
            bin_content& bin = result.bins[i - 1];
            bin.load1 += demand.demand1;
            bin.load2 += demand.demand2;
            bin.items.push_back(j);
        }
    }

    for (std::int64_t i = 1; i <= n; ++i) {
        const bin_content& bin = result.bins[i - 1];
        const bin_record capacity = bin_at(inst, i);
        const std::string name = quoted(names.bins[i - 1]);
        check_loads(name, "first", bin.load1, bin.used, capacity.capacity1, violations);
        check_loads(name, "second", bin.load2, bin.used, capacity.capacity2, violations);
    }

    // The count comes from the bin variables alone; a bin that holds items while its variable is
    // not true is left out of it.
    if (answer.has_objective && answer.objective != result.bins_used)
        violations.push_back("the objective is " + std::to_string(answer.objective) + " but " +
                             std::to_string(result.bins_used) +
                             (result.bins_used == 1 ? " bin is" : " bins are") + " used");
}
