// End to end: models of instances whose optimum is known are solved by the
// pseudo-Boolean solvers the model is written for, and each answer is decoded
// back into a packing and checked against the instance, here and by
// pack2opb-decode.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <set>
#include <sstream>

#include "instance/instance.hpp"
#include "model_check.hpp"
#include "run_program.hpp"
#include "scratch.hpp"
#include "weights.hpp"

namespace {

const char* const sat4j_jar = "/usr/share/java/org.sat4j.pb.jar";

struct solver {
    const char* name;
    const char* command; // the model's path is appended
};

// Test names and messages show the solver by name.
void PrintTo(const solver& s, std::ostream* os) {
    *os << s.name;
}

const solver solvers[] = {
    {"clasp", "timeout 120 clasp --time-limit=60 "},
    {"sat4j", "timeout 120 java -jar /usr/share/java/org.sat4j.pb.jar "},
};

struct answer {
    std::string status; // the "s" line's words
    bool has_objective = false;
    std::int64_t objective = 0; // the last "o" line
    std::set<std::int64_t> true_variables;
    std::string text;
};

answer parse_answer(const std::string& text) {
    answer a;
    a.text = text;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("s ", 0) == 0) a.status = line.substr(2);
        if (line.rfind("o ", 0) == 0) {
            a.has_objective = true;
            a.objective = std::stoll(line.substr(2));
        }
        if (line.rfind("v ", 0) == 0) {
            std::istringstream literals(line.substr(2));
            std::string literal;
            while (literals >> literal)
                if (literal[0] == 'x') a.true_variables.insert(std::stoll(literal.substr(1)));
        }
    }
    return a;
}

std::string instance_text(const instance& inst) {
    std::string text = std::to_string(inst.bin_count) + "\n";
    for (std::int64_t i = 0; i < inst.bin_count; ++i)
        text += "bin" + std::to_string(i + 1) + " " + std::to_string(weight_at(inst.capacity1, i)) +
                " " + std::to_string(weight_at(inst.capacity2, i)) + "\n";
    text += std::to_string(inst.item_count) + "\n";
    for (std::int64_t j = 0; j < inst.item_count; ++j)
        text += "item" + std::to_string(j + 1) + " " + std::to_string(weight_at(inst.demand1, j)) +
                " " + std::to_string(weight_at(inst.demand2, j)) + "\n";
    return text;
}

// Translates and solves, the model in scratch; the model must pass the
// strict reader first.
answer solve(const scratch_folder& scratch, const solver& s, const instance& inst,
             const std::string& name) {
    run_result r = run_program(PACK2OPB_BIN, {}, instance_text(inst));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    opb_model model;
    std::string error;
    EXPECT_TRUE(parse_opb(r.out, false, model, error)) << error;
    EXPECT_EQ(check_model(inst, r.out), "");
    const std::string path = scratch.file(std::string(s.name) + "-" + name + ".opb");
    write_file(path, r.out);
    int status = 0;
    answer a = parse_answer(run_shell(s.command + path + " 2>&1", &status));
    return a;
}

// What the model requires of an answer: every item in exactly one bin, every
// used bin within both capacities, no item with a positive demand in an
// unused bin, and as many used bins as the objective says.
std::string check_packing(const instance& inst, const answer& a) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    std::vector<std::int64_t> load1(n, 0), load2(n, 0);
    for (std::int64_t j = 1; j <= m; ++j) {
        int bins_holding = 0;
        for (std::int64_t i = 1; i <= n; ++i)
            if (a.true_variables.count(n + (i - 1) * m + j)) {
                ++bins_holding;
                load1[i - 1] += weight_at(inst.demand1, j - 1);
                load2[i - 1] += weight_at(inst.demand2, j - 1);
            }
        if (bins_holding != 1)
            return "item " + std::to_string(j) + " is in " + std::to_string(bins_holding) + " bins";
    }
    std::int64_t used = 0;
    for (std::int64_t i = 1; i <= n; ++i) {
        bool is_used = a.true_variables.count(i) > 0;
        used += is_used;
        std::int64_t limit1 = is_used ? weight_at(inst.capacity1, i - 1) : 0;
        std::int64_t limit2 = is_used ? weight_at(inst.capacity2, i - 1) : 0;
        if (load1[i - 1] > limit1 || load2[i - 1] > limit2)
            return "bin " + std::to_string(i) + " holds " + std::to_string(load1[i - 1]) + "/" +
                   std::to_string(load2[i - 1]) + (is_used ? " over capacity" : " while unused");
    }
    if (!a.has_objective || a.objective != used)
        return "the objective is not the " + std::to_string(used) + " bins used";
    return "";
}

// The optimum by trying every placement: the fewest bins that must be used,
// or -1 when no placement fits. Demands are not negative.
std::int64_t exhaustive_optimum(const instance& inst) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    std::vector<std::int64_t> bin_of(m, 0);
    std::int64_t best = -1;
    for (;;) {
        std::vector<std::int64_t> load1(n, 0), load2(n, 0);
        for (std::int64_t j = 0; j < m; ++j) {
            load1[bin_of[j]] += weight_at(inst.demand1, j);
            load2[bin_of[j]] += weight_at(inst.demand2, j);
        }
        std::int64_t used = 0;
        bool fits = true;
        for (std::int64_t i = 0; i < n; ++i) {
            if (load1[i] == 0 && load2[i] == 0) continue;
            ++used;
            fits = fits && load1[i] <= weight_at(inst.capacity1, i) &&
                   load2[i] <= weight_at(inst.capacity2, i);
        }
        if (fits && (best < 0 || used < best)) best = used;
        std::int64_t j = 0;
        while (j < m && ++bin_of[j] == n) bin_of[j++] = 0;
        if (j == m) return best;
    }
}

// k bins of one capacity, each split exactly into items in both resources,
// beside spare bins of the same capacity, all shuffled: no k-1 bins can hold
// the total demand, and the split shows that k do.
instance constructed_instance(std::mt19937_64& random, std::int64_t& optimum) {
    const std::int64_t k = 2 + static_cast<std::int64_t>(random() % 4);
    const std::int64_t spare = 1 + static_cast<std::int64_t>(random() % 3);
    const std::int64_t c1 = 20 + static_cast<std::int64_t>(random() % 80);
    const std::int64_t c2 = 20 + static_cast<std::int64_t>(random() % 80);
    instance inst{k + spare,
                  weight_list_of(std::vector<std::int64_t>(k + spare, c1)),
                  weight_list_of(std::vector<std::int64_t>(k + spare, c2)),
                  0,
                  {},
                  {}};
    auto split = [&](std::int64_t total, std::int64_t parts) {
        std::vector<std::int64_t> cuts{0, total};
        while (static_cast<std::int64_t>(cuts.size()) < parts + 1) {
            std::int64_t cut = 1 + static_cast<std::int64_t>(random() % (total - 1));
            if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end()) cuts.push_back(cut);
        }
        std::sort(cuts.begin(), cuts.end());
        std::vector<std::int64_t> sizes;
        for (std::size_t q = 1; q < cuts.size(); ++q) sizes.push_back(cuts[q] - cuts[q - 1]);
        return sizes;
    };
    std::vector<std::pair<std::int64_t, std::int64_t>> items;
    for (std::int64_t b = 0; b < k; ++b) {
        std::int64_t parts = 2 + static_cast<std::int64_t>(random() % 3);
        std::vector<std::int64_t> d1 = split(c1, parts), d2 = split(c2, parts);
        std::shuffle(d2.begin(), d2.end(), random);
        for (std::int64_t q = 0; q < parts; ++q) items.push_back({d1[q], d2[q]});
    }
    std::shuffle(items.begin(), items.end(), random);
    for (const auto& item : items) {
        append(inst.demand1, item.first);
        append(inst.demand2, item.second);
    }
    inst.item_count = static_cast<std::int64_t>(items.size());
    optimum = k;
    return inst;
}

instance tiny_instance(std::mt19937_64& random) {
    const std::int64_t n = 1 + static_cast<std::int64_t>(random() % 3);
    const std::int64_t m = 1 + static_cast<std::int64_t>(random() % 6);
    instance inst{n, {}, {}, m, {}, {}};
    for (std::int64_t i = 0; i < n; ++i) {
        append(inst.capacity1, 4 + static_cast<std::int64_t>(random() % 10));
        append(inst.capacity2, 4 + static_cast<std::int64_t>(random() % 10));
    }
    for (std::int64_t j = 0; j < m; ++j) {
        append(inst.demand1, static_cast<std::int64_t>(random() % 7));
        append(inst.demand2, static_cast<std::int64_t>(random() % 7));
    }
    return inst;
}

// The fewest bins any packing can use by the capacities alone: per resource,
// how many of the largest capacities reach its total demand; -1 when all of
// them do not.
std::int64_t capacity_bound_of(const instance& inst) {
    std::int64_t bound = 0;
    const std::vector<std::int64_t> capacities[2] = {weight_vector(inst.capacity1),
                                                     weight_vector(inst.capacity2)};
    const std::vector<std::int64_t> demands[2] = {weight_vector(inst.demand1),
                                                  weight_vector(inst.demand2)};
    for (int r = 0; r < 2; ++r) {
        std::vector<std::int64_t> c = capacities[r];
        std::sort(c.rbegin(), c.rend());
        std::int64_t total = 0, sum = 0, k = 0;
        for (std::int64_t d : demands[r]) total += d;
        while (sum < total && k < static_cast<std::int64_t>(c.size())) sum += c[k++];
        if (sum < total) return -1;
        bound = std::max(bound, k);
    }
    return bound;
}

// The decoder must take the solver's answer as it stands, and tell whether
// its lower bound shows it optimal: a bound at least the capacity bound and
// never above the optimum. Returns whether the optimum is the bound.
bool expect_decoded(const scratch_folder& scratch, const instance& inst, const answer& a,
                    std::int64_t optimum, const std::string& name) {
    const std::string instance_path = scratch.file(name + ".txt");
    write_file(instance_path, instance_text(inst));
    run_result r = run_program(PACK2OPB_DECODE_BIN, {instance_path}, a.text);
    const std::int64_t capacity = capacity_bound_of(inst);
    if (optimum < 0) {
        // First fit finds nothing either, and only a bound can confirm.
        EXPECT_EQ(r.exit_status, 3) << r.err;
        const std::string claim =
            "pack2opb-decode: the solver reported no solution (s UNSATISFIABLE)\n";
        // Items that fit in no bin come first, and are proof enough.
        const std::size_t at = r.err.find(claim);
        EXPECT_NE(at, std::string::npos) << r.err;
        if (at == std::string::npos) return false;
        const bool unfit = at > 0;
        if (unfit) {
            EXPECT_NE(r.err.find(" fits in no bin\n"), std::string::npos) << r.err;
        }
        const std::string second = r.err.substr(at + claim.size());
        EXPECT_TRUE(second.rfind("pack2opb-decode: confirmed: ", 0) == 0 ||
                    (capacity >= 0 && !unfit &&
                     second == "pack2opb-decode: no packing found by first fit either\n"))
            << r.err;
        return false;
    }
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // "K of N bins used, the fewest possible: the lower bound is B (...)".
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    const std::string used =
        std::to_string(optimum) + " of " + std::to_string(inst.bin_count) + " bins used";
    EXPECT_EQ(last.rfind(used, 0), 0u) << r.out;
    const std::size_t at = last.find("the lower bound is ");
    EXPECT_NE(at, std::string::npos) << r.out;
    if (at == std::string::npos) return false;
    const std::int64_t bound = std::stoll(last.substr(at + 19));
    EXPECT_GE(bound, capacity) << r.out;
    EXPECT_LE(bound, optimum) << r.out;
    EXPECT_EQ(last.find(", the fewest possible:") != std::string::npos, optimum == bound) << r.out;
    return optimum == bound;
}

// Returns whether the optimum is the decoder's lower bound. The model and
// the instance are written in a scratch folder of the test's own.
bool expect_solved(const solver& s, const instance& inst, std::int64_t optimum,
                   const std::string& name) {
    const scratch_folder scratch;
    answer a = solve(scratch, s, inst, name);
    const bool at_bound =
        expect_decoded(scratch, inst, a, optimum, std::string(s.name) + "-" + name);
    if (optimum < 0) {
        EXPECT_EQ(a.status, "UNSATISFIABLE") << a.text;
        return false;
    }
    EXPECT_EQ(a.status, "OPTIMUM FOUND") << a.text;
    EXPECT_EQ(a.objective, optimum) << a.text;
    EXPECT_EQ(check_packing(inst, a), "") << a.text;
    return at_bound;
}

class solvers_test : public testing::TestWithParam<solver> {
  protected:
    void SetUp() override {
        int status = 0;
        std::string name = GetParam().name;
        if (name == "clasp")
            run_shell("command -v clasp", &status);
        else
            run_shell(std::string("command -v java && test -f ") + sat4j_jar, &status);
        // A missing solver is a failure, not a reason to skip.
        ASSERT_EQ(status, 0) << name << " is not installed (scripts/install-deps installs it)";
    }
};

TEST_P(solvers_test, finds_the_optimum_known_by_construction) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        std::mt19937_64 random(seed);
        std::int64_t optimum = 0;
        instance inst = constructed_instance(random, optimum);
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + instance_text(inst));
        expect_solved(GetParam(), inst, optimum, "constructed-" + std::to_string(seed));
    }
}

TEST_P(solvers_test, agrees_with_exhaustive_search_on_tiny_instances) {
    int infeasible = 0, at_bound = 0;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        std::mt19937_64 random(1000 + seed);
        instance inst = tiny_instance(random);
        std::int64_t optimum = exhaustive_optimum(inst);
        infeasible += optimum < 0;
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + instance_text(inst));
        at_bound += expect_solved(GetParam(), inst, optimum, "tiny-" + std::to_string(seed));
    }
    // The seeds give both kinds, and optima at the capacity bound; a change
    // of generator must keep that.
    EXPECT_GT(infeasible, 0);
    EXPECT_LT(infeasible, 24);
    EXPECT_GT(at_bound, 0);
}

TEST_P(solvers_test, an_optimum_above_the_capacity_bound_is_certified) {
    // Three items of 6 fill 18 of the first resource, which two bins of 10
    // would hold, but no bin holds two of them: the optimum is 3, the
    // capacity bound 2, and the items that cannot share a bin say 3.
    instance inst{3, weight_list_of({10, 10, 10}), weight_list_of({10, 10, 10}),
                  3, weight_list_of({6, 6, 6}),    weight_list_of({1, 1, 1})};
    ASSERT_EQ(exhaustive_optimum(inst), 3);
    ASSERT_EQ(capacity_bound_of(inst), 2);
    EXPECT_TRUE(expect_solved(GetParam(), inst, 3, "above-bound"));
}

TEST_P(solvers_test, an_item_larger_than_every_bin_has_no_packing) {
    // The second demand of item2 exceeds every bin's second capacity.
    instance inst{2, weight_list_of({10, 10}), weight_list_of({5, 6}),
                  2, weight_list_of({1, 1}),   weight_list_of({1, 7})};
    ASSERT_EQ(exhaustive_optimum(inst), -1);
    expect_solved(GetParam(), inst, -1, "too-large");
}

INSTANTIATE_TEST_SUITE_P(each, solvers_test, testing::ValuesIn(solvers),
                         [](const testing::TestParamInfo<solver>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
