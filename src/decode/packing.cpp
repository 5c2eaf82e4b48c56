// A solver's values decoded into a packing and checked against the
// instance, with every violation reported.
#include "decode/packing.hpp"

#include <algorithm>

#include "decode/text_forms.hpp"
#include "instance/numbering.hpp"
#include "io/decimal.hpp"

namespace {

// One resource's load of a bin: over the capacity of a used bin, or above 0
// in a bin that is not used, as check_loads decided.
void report_load(report& rep, const std::string& bin, const std::string& resource, __int128 load,
                 std::int64_t capacity, bool over, bool loaded_unused) {
    if (over) {
        count_violation(rep, violation_kind::over_capacity);
        if (to_be_listed(rep, violation_kind::over_capacity))
            report_line(rep, "bin " + bin + " holds a " + resource + " load of " +
                                 int128_decimal(load) + ", more than its capacity " +
                                 std::to_string(capacity));
    }
    if (loaded_unused) {
        count_violation(rep, violation_kind::loaded_unused_bin);
        if (to_be_listed(rep, violation_kind::loaded_unused_bin))
            report_line(rep, "bin " + bin + " is not used but holds a " + resource + " load of " +
                                 int128_decimal(load) + ", more than 0");
    }
}

// Each bin's loads against what it may hold: its capacities when it is used,
// 0 when it is not. The bin's name is only made for a bin that fails.
void check_loads(const instance& inst, const instance_names& names, const packing& p, report& rep) {
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        const bin_record capacity = bin_at(inst, i);
        const bool used = p.used[i - 1];
        const __int128 load1 = p.load1[i - 1], load2 = p.load2[i - 1];
        const bool over1 = used && load1 > capacity.capacity1;
        const bool over2 = used && load2 > capacity.capacity2;
        const bool loaded1 = !used && load1 > 0, loaded2 = !used && load2 > 0;
        if (!over1 && !over2 && !loaded1 && !loaded2) continue;
        const std::string name = quoted_name(names.bins[i - 1]);
        report_load(rep, name, resource_adjective(names, 0), load1, capacity.capacity1, over1,
                    loaded1);
        report_load(rep, name, resource_adjective(names, 1), load2, capacity.capacity2, over2,
                    loaded2);
    }
    report_unlisted(rep, violation_kind::over_capacity);
    report_unlisted(rep, violation_kind::loaded_unused_bin);
}

// Loads of 0 and no contents listed, before the items are placed.
void clear_loads(const instance& inst, packing& p) {
    const std::size_t n = static_cast<std::size_t>(inst.bin_count);
    p.load1.assign(n, 0);
    p.load2.assign(n, 0);
    p.first.clear();
    p.items.clear();
}

void place(const instance& inst, packing& p, std::int64_t i, std::int64_t j) {
    const item_record demand = item_at(inst, j);
    p.load1[i - 1] += demand.demand1;
    p.load2[i - 1] += demand.demand2;
}

// The literals out of range 1 to n(m+1), the first few with the answer's
// name and line.
void check_range(const instance& inst, const solver_answer& answer, const std::string& answer_name,
                 report& rep) {
    const std::int64_t variables = variable_count(inst.bin_count, inst.item_count);
    const std::int64_t listed_faults =
        std::min<std::int64_t>(answer.range_fault_count, listed_range_faults);
    for (std::int64_t k = 0; k < listed_faults; ++k)
        report_line(rep, answer_name + ": line " + std::to_string(answer.range_faults[k].line) +
                             ": variable x" + answer.range_faults[k].variable +
                             " is out of range 1 to " + std::to_string(variables));
    count_violation(rep, violation_kind::out_of_range, answer.range_fault_count);
    report_unlisted(rep, violation_kind::out_of_range);
}

// Every variable given, in index order, into the packing: the bins used,
// each item's bin and the loads. Those given both ways are violations and
// count for nothing else. A word holds 32 variables' pairs of bits, whose
// low bits say true and high bits false: only the few that are true, or
// both, are visited one by one. Returns the highest variable given a value,
// 0 for none.
std::int64_t place_given(const instance& inst, const given_values& g, packing& result,
                         report& rep) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    const std::uint64_t* words = g.words.get();
    const std::int64_t word_count = words ? (g.count + 31) / 32 : 0;
    static_assert(given_true == 1 && given_false == 2, "true in a pair's low bit");
    for (std::int64_t w = 0; w < word_count; ++w) {
        const std::uint64_t bits = words[w];
        if (bits == 0) continue;
        const std::uint64_t true_bits = bits & given_true_bits;
        const std::uint64_t false_bits = (bits >> 1) & given_true_bits;
        for (std::uint64_t both = true_bits & false_bits; both != 0; both &= both - 1) {
            const std::int64_t v = w * 32 + __builtin_ctzll(both) / 2 + 1;
            count_violation(rep, violation_kind::given_both_ways);
            if (to_be_listed(rep, violation_kind::given_both_ways))
                report_line(rep,
                            "variable x" + std::to_string(v) + " is given both true and false");
        }
        for (std::uint64_t only = true_bits & ~false_bits; only != 0; only &= only - 1) {
            const std::int64_t v = w * 32 + __builtin_ctzll(only) / 2 + 1;
            if (v <= n) {
                result.used[v - 1] = 1;
                ++result.bins_used;
                continue;
            }
            const std::int64_t i = (v - n - 1) / m + 1, j = (v - n - 1) % m + 1;
            std::int64_t& bin = result.bin_of[j - 1];
            bin = bin == 0 ? i : -1;
            place(inst, result, i, j);
        }
    }
    report_unlisted(rep, violation_kind::given_both_ways);
    return highest_given(g);
}

// Items in no bin, and items in several, with the bins that hold them.
void check_placements(const instance& inst, const instance_names& names, const given_values& g,
                      const packing& result, report& rep) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    for (std::int64_t j = 1; j <= m; ++j) {
        const std::int64_t bin = result.bin_of[j - 1];
        if (bin > 0) continue;
        if (bin == 0) {
            count_violation(rep, violation_kind::in_no_bin);
            if (to_be_listed(rep, violation_kind::in_no_bin))
                report_line(rep, "item " + quoted_name(names.items[j - 1]) + " is in no bin");
            continue;
        }
        count_violation(rep, violation_kind::in_several_bins);
        if (!to_be_listed(rep, violation_kind::in_several_bins)) continue;
        const std::string item = quoted_name(names.items[j - 1]);
        // 'a' and 'b', 'a', 'b' and 'c': the bins that hold it, in order.
        std::vector<std::int64_t> bins;
        for (std::int64_t i = 1; i <= n; ++i)
            if (given(g, assign_var(n, m, i, j)) == given_true) bins.push_back(i);
        std::string list;
        for (std::size_t k = 0; k < bins.size(); ++k) {
            if (k > 0) list += k + 1 == bins.size() ? " and " : ", ";
            list += quoted_name(names.bins[bins[k] - 1]);
        }
        report_line(rep, "item " + item + " is in bins " + list);
    }
    report_unlisted(rep, violation_kind::in_no_bin);
    report_unlisted(rep, violation_kind::in_several_bins);
}

// A last objective value other than the number of bins used.
void check_objective(const solver_answer& answer, const packing& result, report& rep) {
    if (!answer.has_objective || answer.objective == result.bins_used) return;
    count_violation(rep, violation_kind::wrong_objective);
    report_line(rep, "the objective is " + std::to_string(answer.objective) + " but " +
                         std::to_string(result.bins_used) +
                         (result.bins_used == 1 ? " bin is" : " bins are") + " used");
}

} // namespace

std::string int128_decimal(__int128 v) {
    char text[max_i128_chars];
    return std::string(text, format_i128(text, v));
}

std::int64_t decode_packing(const instance& inst, const instance_names& names,
                            const solver_answer& answer, const std::string& answer_name,
                            packing& result, report& rep, std::int64_t& highest_given) {
    const std::int64_t before = violation_count(rep);
    clear_loads(inst, result);
    result.used.assign(static_cast<std::size_t>(inst.bin_count), 0);
    result.bin_of.assign(static_cast<std::size_t>(inst.item_count), 0);
    result.bins_used = 0;
    check_range(inst, answer, answer_name, rep);
    highest_given = place_given(inst, answer.values, result, rep);
    check_placements(inst, names, answer.values, result, rep);
    check_loads(inst, names, result, rep);
    check_objective(answer, result, rep);
    return violation_count(rep) - before;
}

std::int64_t check_packing(const instance& inst, const instance_names& names, packing& p,
                           report& rep) {
    const std::int64_t before = violation_count(rep);
    clear_loads(inst, p);
    p.bins_used = 0;
    for (unsigned char u : p.used) p.bins_used += u;
    for (std::int64_t j = 1; j <= inst.item_count; ++j) {
        const std::int64_t i = p.bin_of[j - 1];
        if (i >= 1 && i <= inst.bin_count)
            place(inst, p, i, j);
        else {
            count_violation(rep, violation_kind::in_no_bin);
            if (to_be_listed(rep, violation_kind::in_no_bin))
                report_line(rep, "item " + quoted_name(names.items[j - 1]) + " is in no bin");
        }
    }
    report_unlisted(rep, violation_kind::in_no_bin);
    check_loads(inst, names, p, rep);
    return violation_count(rep) - before;
}

void list_contents(const instance& inst, packing& p) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    p.first.assign(static_cast<std::size_t>(n + 1), 0);
    for (std::int64_t j = 1; j <= m; ++j) {
        const std::int64_t i = p.bin_of[j - 1];
        if (i >= 1 && i <= n) ++p.first[i];
    }
    for (std::int64_t i = 1; i <= n; ++i) p.first[i] += p.first[i - 1];
    p.items.resize(static_cast<std::size_t>(p.first[n]));
    std::vector<std::int64_t> next(p.first.begin(), p.first.end() - 1);
    for (std::int64_t j = 1; j <= m; ++j) {
        const std::int64_t i = p.bin_of[j - 1];
        if (i >= 1 && i <= n) p.items[next[i - 1]++] = j;
    }
}
