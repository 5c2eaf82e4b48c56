// The decoder against a second checker, written plainly here from the man
// page: random small instances, answers made to sit on the edges of every
// check (loads at and past the capacities, unused bins holding 0 or 1,
// literals given once, twice, both ways or out of range, objectives off by
// one, every solution a solver lists), and each verdict, count and packing
// compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch.hpp"

namespace {

const std::string decoder = PACK2OPB_DECODE_BIN;

struct plain_instance {
    std::vector<std::string> bin_names, item_names;
    std::vector<std::int64_t> cap1, cap2, dem1, dem2;
};

// What the second checker finds in an answer.
struct verdict {
    bool malformed = false; // the harness's fault: another instance's, or cut short
    std::map<std::string, std::int64_t> counts;
    std::int64_t bins_used = 0;
    std::vector<std::vector<std::string>> contents; // per used or holding bin, its items
    std::vector<std::string> listed_bins;
};

// Checks the last solution of an answer of "s", "o" and "v" lines: a
// variable's value is what the literals of that solution give it, a
// variable given both ways counts for nothing else, and the objective is
// the last "o" line's. A literal above the model's variables makes it
// another instance's answer, and values that stop before the last variable
// and leave items in no bin, with no status line and no literal out of
// range, an answer cut short: both are malformed, and only literals out of
// range are then counted.
verdict check(const plain_instance& inst, const std::string& answer) {
    const std::int64_t n = static_cast<std::int64_t>(inst.cap1.size());
    const std::int64_t m = static_cast<std::int64_t>(inst.dem1.size());
    const std::int64_t variables = n * (m + 1);
    std::vector<int> value(static_cast<std::size_t>(variables + 1), 0); // bit 1 true, bit 2 false
    std::int64_t range_faults = 0;
    bool has_objective = false, after_objective = false, any_values = false;
    std::int64_t objective = 0, highest = 0;
    bool status = false, above = false;
    std::istringstream lines(answer);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        if (kind == "s") {
            status = true;
        } else if (kind == "o") {
            words >> objective;
            has_objective = true;
            after_objective = any_values;
        } else if (kind == "v") {
            if (after_objective) { // a new solution: the earlier one is dropped
                std::fill(value.begin(), value.end(), 0);
                range_faults = 0;
                above = false;
                after_objective = false;
            }
            any_values = true;
            std::string literal;
            while (words >> literal) {
                const bool negative = literal[0] == '-';
                const std::int64_t v = std::stoll(literal.substr(negative ? 2 : 1));
                if (v < 1 || v > variables) {
                    ++range_faults;
                    above = above || v > variables;
                } else {
                    value[static_cast<std::size_t>(v)] |= negative ? 2 : 1;
                }
            }
        }
    }
    verdict out;
    out.counts["out_of_range"] = range_faults;
    for (std::int64_t v = 1; v <= variables; ++v)
        if (value[static_cast<std::size_t>(v)] != 0) highest = v;
    std::int64_t both = 0;
    for (std::int64_t v = 1; v <= variables; ++v) both += value[static_cast<std::size_t>(v)] == 3;
    out.counts["given_both_ways"] = both;
    auto is_true = [&](std::int64_t v) { return value[static_cast<std::size_t>(v)] == 1; };
    std::vector<std::int64_t> load1(static_cast<std::size_t>(n)), load2(load1);
    std::vector<std::vector<std::string>> holds(static_cast<std::size_t>(n));
    std::int64_t no_bin = 0, several = 0;
    for (std::int64_t j = 0; j < m; ++j) {
        int bins = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            if (!is_true(n + i * m + j + 1)) continue;
            ++bins;
            load1[i] += inst.dem1[j];
            load2[i] += inst.dem2[j];
            holds[i].push_back(inst.item_names[j]);
        }
        no_bin += bins == 0;
        several += bins > 1;
    }
    out.counts["in_no_bin"] = no_bin;
    out.counts["in_several_bins"] = several;
    std::int64_t over = 0, loaded = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const bool used = is_true(i + 1);
        out.bins_used += used;
        if (used) {
            over += (load1[i] > inst.cap1[i]) + (load2[i] > inst.cap2[i]);
        } else {
            loaded += (load1[i] > 0) + (load2[i] > 0);
        }
        if (used || !holds[i].empty()) {
            out.listed_bins.push_back(inst.bin_names[i]);
            out.contents.push_back(holds[i]);
        }
    }
    out.counts["over_capacity"] = over;
    out.counts["loaded_unused_bin"] = loaded;
    out.counts["wrong_objective"] = has_objective && objective != out.bins_used;
    const bool cut = !status && range_faults == 0 && highest < variables && no_bin > 0;
    if (above || cut) {
        out.malformed = true;
        for (auto& kind : out.counts)
            if (kind.first != "out_of_range") kind.second = 0;
    }
    return out;
}

std::string instance_text(const plain_instance& inst) {
    std::string text = std::to_string(inst.cap1.size()) + "\n";
    for (std::size_t i = 0; i < inst.cap1.size(); ++i)
        text += inst.bin_names[i] + " " + std::to_string(inst.cap1[i]) + " " +
                std::to_string(inst.cap2[i]) + "\n";
    text += std::to_string(inst.dem1.size()) + "\n";
    for (std::size_t j = 0; j < inst.dem1.size(); ++j)
        text += inst.item_names[j] + " " + std::to_string(inst.dem1[j]) + " " +
                std::to_string(inst.dem2[j]) + "\n";
    return text;
}

// Literals as "v" lines of a few each, with blanks of either kind.
std::string values_lines(std::mt19937_64& random, const std::vector<std::string>& literals) {
    std::string text;
    for (std::size_t k = 0; k < literals.size(); ++k) {
        if (k == 0 || random() % 5 == 0) text += k == 0 ? "v" : "\nv";
        text += random() % 6 == 0 ? "\t" : " ";
        text += literals[k];
    }
    return literals.empty() ? "v\n" : text + "\n";
}

// A solution near a packing: the items placed at random, some bins' values
// turned, some literals given twice, both ways or out of range, in any
// order.
std::string random_solution(std::mt19937_64& random, const plain_instance& inst) {
    const std::int64_t n = static_cast<std::int64_t>(inst.cap1.size());
    const std::int64_t m = static_cast<std::int64_t>(inst.dem1.size());
    std::vector<int> truth(static_cast<std::size_t>(n * (m + 1) + 1), 0);
    for (std::int64_t j = 0; j < m; ++j) {
        if (random() % 12 == 0) continue; // in no bin
        const std::int64_t i = static_cast<std::int64_t>(random() % n);
        truth[static_cast<std::size_t>(n + i * m + j + 1)] = 1;
        truth[static_cast<std::size_t>(i + 1)] = 1;
        if (random() % 12 == 0) // in a second bin
            truth[static_cast<std::size_t>(n + static_cast<std::int64_t>(random() % n) * m + j +
                                           1)] = 1;
    }
    for (std::int64_t i = 1; i <= n; ++i)
        if (random() % 8 == 0) truth[static_cast<std::size_t>(i)] ^= 1;
    std::vector<std::string> literals;
    const bool true_only = random() % 3 == 0;
    for (std::size_t v = 1; v < truth.size(); ++v) {
        if (truth[v] == 0 && true_only) continue;
        literals.push_back((truth[v] ? "x" : "-x") + std::to_string(v));
        if (random() % 25 == 0) literals.push_back(literals.back()); // again
        if (random() % 30 == 0) literals.push_back((truth[v] ? "-x" : "x") + std::to_string(v));
    }
    if (random() % 10 == 0) literals.push_back("x" + std::to_string(truth.size() + random() % 3));
    if (random() % 20 == 0) literals.push_back("-x0");
    if (random() % 4 == 0) std::shuffle(literals.begin(), literals.end(), random);
    return values_lines(random, literals);
}

TEST(referee, agrees_with_a_plain_checker_on_random_answers) {
    std::mt19937_64 random(34);
    const scratch_folder scratch;
    const std::string path = scratch.file("referee.in");
    int valid = 0, violations = 0;
    // Fewer under the sanitizers, whose decoder runs some ten times slower.
#ifdef PACK2OPB_SANITIZED
    const int rounds = 240;
#else
    const int rounds = 1200;
#endif
    for (int round = 0; round < rounds; ++round) {
        plain_instance inst;
        const int n = 1 + static_cast<int>(random() % 4), m = static_cast<int>(random() % 6);
        for (int j = 0; j < m; ++j) {
            inst.item_names.push_back("i" + std::to_string(j + 1));
            inst.dem1.push_back(static_cast<std::int64_t>(random() % 4));
            inst.dem2.push_back(static_cast<std::int64_t>(random() % 4));
        }
        for (int i = 0; i < n; ++i) {
            inst.bin_names.push_back("b" + std::to_string(i + 1));
            // Often just what a few of the items take, so that loads meet
            // the capacities exactly.
            std::int64_t c1 = 0, c2 = 0;
            for (int j = 0; j < m; ++j)
                if (random() % 3 == 0) {
                    c1 += inst.dem1[j];
                    c2 += inst.dem2[j];
                }
            inst.cap1.push_back(random() % 2 ? c1 : static_cast<std::int64_t>(random() % 7));
            inst.cap2.push_back(random() % 2 ? c2 : static_cast<std::int64_t>(random() % 7));
        }
        write_file(path, instance_text(inst));
        std::string answer = random() % 3 == 0 ? "s SATISFIABLE\n" : "";
        if (random() % 6 == 0) // a solver's earlier solution, with its objective
            answer += random_solution(random, inst) + "o " + std::to_string(random() % 5) + "\n";
        answer += random_solution(random, inst);
        if (random() % 2) {
            const verdict first = check(inst, answer);
            const int off[] = {0, 0, 1, -1};
            answer += "o " + std::to_string(first.bins_used + off[random() % 4]) + "\n";
        }
        SCOPED_TRACE(instance_text(inst) + "--\n" + answer);
        const verdict expected = check(inst, answer);
        std::int64_t total = 0;
        for (const auto& kind : expected.counts) total += kind.second;

        const run_result r = run_program(decoder, {"--json", path}, answer);
        const int status = expected.malformed ? 4 : total == 0 ? 0 : 1;
        ASSERT_EQ(r.exit_status, status) << r.err;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["outcome"], status == 0 ? "valid" : status == 1 ? "violations" : "malformed");
        for (const auto& kind : expected.counts)
            EXPECT_EQ(doc["violation_counts"][kind.first], kind.second) << kind.first;
        if (status != 0) {
            ++violations;
            EXPECT_TRUE(doc["bins"].is_null());
            continue;
        }
        ++valid;
        EXPECT_EQ(doc["bins_used"], expected.bins_used);
        ASSERT_EQ(doc["bins"].size(), expected.listed_bins.size());
        for (std::size_t k = 0; k < expected.listed_bins.size(); ++k) {
            EXPECT_EQ(doc["bins"][k]["name"], expected.listed_bins[k]);
            EXPECT_EQ(doc["bins"][k]["items"], nlohmann::json(expected.contents[k]));
        }
        // The bound holds below every valid packing, and is met exactly
        // where the packing is said to be the fewest possible.
        ASSERT_TRUE(doc["lower_bound"].is_number());
        EXPECT_LE(doc["lower_bound"].get<std::int64_t>(), expected.bins_used);
        EXPECT_EQ(doc["optimal_by_bound"], doc["lower_bound"] == expected.bins_used);
    }
    // Both verdicts came up often enough to mean something.
    EXPECT_GT(valid, rounds / 10);
    EXPECT_GT(violations, rounds / 10);
}

} // namespace
