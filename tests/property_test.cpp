// Generated instances, checked against a model re-derived in the test, and
// the sizes at which variable indices gain a digit.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "instance/instance.hpp"
#include "model_check.hpp"
#include "run_program.hpp"
#include "weights.hpp"

namespace {

// Instance text with varied white space between tokens.
std::string instance_text(const instance& inst, std::mt19937_64& random) {
    static const char* gaps[] = {" ", "\n", "\t", "  \n\n", "\r\n", " \v\f "};
    auto gap = [&] { return std::string(gaps[random() % 6]); };
    std::string text = std::to_string(inst.bin_count) + "\n";
    for (std::int64_t i = 0; i < inst.bin_count; ++i)
        text += "bin" + std::to_string(i + 1) + gap() +
                std::to_string(weight_at(inst.capacity1, i)) + gap() +
                std::to_string(weight_at(inst.capacity2, i)) + "\n";
    text += std::to_string(inst.item_count) + gap();
    for (std::int64_t j = 0; j < inst.item_count; ++j)
        text += std::to_string(j) + gap() + std::to_string(weight_at(inst.demand1, j)) + gap() +
                std::to_string(weight_at(inst.demand2, j)) + "\n";
    return text;
}

instance make_instance(std::int64_t n, std::int64_t m, std::mt19937_64& random) {
    instance inst{n, {}, {}, m, {}, {}};
    auto weight = [&]() -> std::int64_t {
        switch (random() % 8) {
        case 0:
            return 0;
        case 1:
            return -static_cast<std::int64_t>(random() % 1000);
        case 2:
            return static_cast<std::int64_t>(random()); // any 64-bit value
        default:
            return static_cast<std::int64_t>(random() % 100);
        }
    };
    for (std::int64_t i = 0; i < n; ++i) {
        append(inst.capacity1, weight());
        append(inst.capacity2, weight());
    }
    for (std::int64_t j = 0; j < m; ++j) {
        append(inst.demand1, weight());
        append(inst.demand2, weight());
    }
    return inst;
}

void expect_derived_model(const instance& inst, const std::string& text) {
    run_result r = run_program(PACK2OPB_BIN, {}, text);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, r.out.substr(0, r.out.find('\n') + 1));
    EXPECT_EQ(check_model(inst, r.out), "");
}

TEST(property, random_instances_match_the_derived_model) {
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        std::mt19937_64 random(seed);
        std::int64_t n = static_cast<std::int64_t>(random() % 7);
        std::int64_t m = static_cast<std::int64_t>(random() % 13);
        if (seed % 10 == 0) {
            n = 10 + static_cast<std::int64_t>(random() % 30);
            m = 50 + static_cast<std::int64_t>(random() % 300);
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + std::to_string(n) + " bins, " +
                     std::to_string(m) + " items");
        instance inst = make_instance(n, m, random);
        expect_derived_model(inst, instance_text(inst, random));
    }
}

// Instances from the benchmark's generator, read back here with plain
// stream extraction.
TEST(property, generated_instances_match_the_derived_model) {
    const char* arguments[] = {"3 40 1", "17 9 2 0 100 0 100", "5 60 3 -50 50 -9 9",
                               "2 5 4 9223372036854775000 9223372036854775807 "
                               "9223372036854775000 9223372036854775807",
                               // many read chunks; a single bin, whose terms are formatted
                               // as they are written
                               "1 30000 6",
                               // more bins than keep counters of their own
                               "20000 3 5",
                               // large enough for two threads, when there are two
                               // processors: bins' lines cut into pieces
                               "2 70000 8"};
    for (const char* args : arguments) {
        SCOPED_TRACE(args);
        int status = 0;
        std::string text = run_shell(std::string(GEN_INSTANCE_BIN) + " " + args, &status);
        ASSERT_EQ(status, 0);
        std::istringstream in(text);
        instance inst{0, {}, {}, 0, {}, {}};
        std::string name;
        std::int64_t a, b;
        in >> inst.bin_count;
        for (std::int64_t i = 0; i < inst.bin_count && in >> name >> a >> b; ++i) {
            append(inst.capacity1, a);
            append(inst.capacity2, b);
        }
        in >> inst.item_count;
        for (std::int64_t j = 0; j < inst.item_count && in >> name >> a >> b; ++j) {
            append(inst.demand1, a);
            append(inst.demand2, b);
        }
        ASSERT_TRUE(in) << text;
        expect_derived_model(inst, text);
    }
}

TEST(property, indices_gain_digits_within_lines_and_across_bins) {
    const struct {
        std::int64_t n, m;
        const char* shows; // text that holds the roll-over
    } cases[] = {
        {1, 9, "+1 ~x9 +1 ~x10 "}, // within a bin's line
        {1, 99, "+1 ~x99 +1 ~x100 "},
        {1, 10000, "+1 ~x9999 +1 ~x10000 "},
        {2, 4999, "+1 ~x9999 +1 ~x10000 "},           // within the second bin's line
        {10, 0, "+1 x9 +1 x10 ;"},                    // the objective
        {9, 1, "\n+1 x10 +1 x11 "},                   // placements start past the bins
        {3, 3, "\n+1 x4 +1 x7 +1 x10 >= 1;"},         // one item's line across bins
        {4, 3, "\n+1 x7 +1 x10 +1 x13 +1 x16 >= 1;"}, // a bin's counter from item to item
        {99, 1, "\n+1 x100 +1 x101 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " bins, " + std::to_string(c.m) + " items");
        const std::vector<std::int64_t> bins(c.n, 1), items(c.m, 1);
        instance inst{c.n, weight_list_of(bins),  weight_list_of(bins),
                      c.m, weight_list_of(items), weight_list_of(items)};
        std::mt19937_64 random(static_cast<std::uint64_t>(c.n * 100003 + c.m));
        run_result r = run_program(PACK2OPB_BIN, {}, instance_text(inst, random));
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << c.shows;
        EXPECT_EQ(check_model(inst, r.out), "");
    }
}

} // namespace
