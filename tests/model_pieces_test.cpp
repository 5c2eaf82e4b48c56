// The model cut into pieces that two threads format side by side: the same
// bytes, in the same order, as one thread writing it straight through.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model_check.hpp"
#include "translate/constraints.hpp"
#include "weights.hpp"

namespace {

struct written {
    std::string text;
    std::int64_t constraints;
};

written write_whole(const instance& inst, int threads, std::int64_t piece_cells) {
    written out;
    opb_writer w;
    open_writer(w, &out.text);
    model_memory memory;
    prepare_model_with(inst, memory, threads, piece_cells);
    write_model(w, inst, memory, variable_count(inst.bin_count, inst.item_count),
                declared_constraint_count(inst.bin_count, inst.item_count));
    EXPECT_TRUE(close_writer(w));
    out.constraints = w.constraint_count;
    return out;
}

// "" when a and b are equal, else where they first differ, with a little of
// each around it.
std::string first_difference(const std::string& a, const std::string& b) {
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    if (k == a.size() && k == b.size()) return "";
    const std::size_t from = k < 40 ? 0 : k - 40;
    return "byte " + std::to_string(k) + ": \"" + a.substr(from, 80) + "\" against \"" +
           b.substr(from, 80) + "\"";
}

// Weights of every length, so that prefixes differ in size and pieces in
// their number of bytes.
std::vector<std::int64_t> weights(std::int64_t count, std::mt19937_64& random) {
    std::vector<std::int64_t> values;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t v = static_cast<std::int64_t>(random() >> (random() % 64));
        values.push_back(random() % 4 == 0 ? -v : v);
    }
    return values;
}

TEST(model_pieces, two_threads_write_what_one_writes) {
    const struct {
        const char* name;
        std::int64_t n, m;
        std::vector<std::int64_t> piece_cells;
    } cases[] = {
        {"no bins", 0, 7, {1, 2, 5}},
        {"no items", 5, 0, {1, 2, 5}},
        {"one bin, its terms formatted as written", 1, 300, {1, 2, 3, 64, 299, 300, 301}},
        {"bins sharing packed prefixes", 3, 120, {1, 2, 7, 60, 120, 121, 1000}},
        {"many bins, few items", 60, 4, {1, 3, 9, 10, 11, 500}},
        // Past the counted bins, items' lines are cut between pieces too;
        // n = 27 * 607, n + 1 = 149 * 110, 2n + 2 = 20 * 1639, and 2n + 1 is
        // prime: pieces that start at an item's first end, just after it,
        // or end with its line, and one that holds only its last end.
        {"more bins than keep counters", max_counted_bins + 5, 2, {7, 27, 149, 20, 32779, 100000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(static_cast<std::uint64_t>(c.n * 7919 + c.m));
        instance inst{
            c.n, weight_list_of(weights(c.n, random)), weight_list_of(weights(c.n, random)),
            c.m, weight_list_of(weights(c.m, random)), weight_list_of(weights(c.m, random))};
        const written whole = write_whole(inst, 1, default_piece_cells);
        ASSERT_EQ(check_model(inst, whole.text), "");
        for (std::int64_t piece_cells : c.piece_cells) {
            SCOPED_TRACE("pieces of " + std::to_string(piece_cells) + " cells");
            for (int threads : {1, 2}) {
                const written pieces = write_whole(inst, threads, piece_cells);
                ASSERT_EQ(first_difference(pieces.text, whole.text), "") << threads << " threads";
                EXPECT_EQ(pieces.constraints, whole.constraints);
            }
        }
    }
}

// A single bin of many items copies the prefixes of small weights from a
// table: weights at both of its ends and just past them, negative ones and
// the widest, between random small ones, in pieces that cut its lines.
TEST(model_pieces, a_single_bins_small_weights_come_from_a_table) {
    const std::int64_t edges[] = {
        0,     1,     9,  10,    99,    100,    999,   1000,           9998,     9999,
        10000, 10001, -1, -9999, 32767, -32768, 65536, -1 - INT64_MAX, INT64_MAX};
    std::mt19937_64 random(17);
    std::vector<std::int64_t> demand1, demand2;
    const std::int64_t m = small_prefix_items + 40;
    for (std::int64_t j = 0; j < m; ++j) {
        const std::size_t edge = static_cast<std::size_t>(j) % (2 * std::size(edges));
        demand1.push_back(edge < std::size(edges) ? edges[edge]
                                                  : static_cast<std::int64_t>(random() % 10000));
        demand2.push_back(static_cast<std::int64_t>(random() % 10002));
    }
    instance inst{1, weight_list_of({5000}),  weight_list_of({-3}),
                  m, weight_list_of(demand1), weight_list_of(demand2)};
    model_memory memory;
    prepare_model_with(inst, memory, 1, default_piece_cells);
    ASSERT_NE(memory.small_prefixes, nullptr);
    const written whole = write_whole(inst, 1, default_piece_cells);
    ASSERT_EQ(check_model(inst, whole.text), "");
    for (std::int64_t piece_cells : {7, 50001}) {
        const written pieces = write_whole(inst, 2, piece_cells);
        ASSERT_EQ(first_difference(pieces.text, whole.text), "") << piece_cells << " cells";
    }
}

} // namespace
