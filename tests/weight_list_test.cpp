// The list of weights: values in blocks, in 32 bits until one does not fit.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "weights.hpp"

namespace {

TEST(weight_list, every_value_reads_back_by_index_and_in_order) {
    const std::int64_t i32_max = INT32_MAX, i32_min = INT32_MIN;
    const struct {
        const char* name;
        std::int64_t count;
        std::int64_t wide_at; // index of the first value beyond 32 bits, -1 for none
    } cases[] = {
        {"empty", 0, -1},
        {"one value", 1, -1},
        {"exactly the first block", first_block_values, -1},
        {"into the third block", 3 * first_block_values + 5, -1},
        {"wide from the first value", 100, 0},
        {"wide in the middle of the second block", 3 * first_block_values, first_block_values + 7},
        {"wide at the start of a block", 4 * first_block_values, 3 * first_block_values},
        {"wide as the last value", 2 * first_block_values + 1, 2 * first_block_values},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(static_cast<std::uint64_t>(c.count));
        std::vector<std::int64_t> values;
        for (std::int64_t k = 0; k < c.count; ++k) {
            // Narrow values at and near the 32-bit limits; after the first
            // wide one, wide and narrow alike.
            const std::int64_t narrow[] = {i32_max, i32_min, 0, -1,
                                           static_cast<std::int32_t>(random())};
            std::int64_t v = narrow[random() % 5];
            if (k == c.wide_at) v = i32_max + 1;
            if (c.wide_at >= 0 && k > c.wide_at && random() % 2)
                v = static_cast<std::int64_t>(random());
            values.push_back(v);
        }
        weight_list list = weight_list_of(values);
        ASSERT_EQ(list.size, c.count);
        for (std::int64_t k = 0; k < c.count; ++k)
            ASSERT_EQ(weight_at(list, k), values[k]) << "index " << k;
        EXPECT_EQ(weight_vector(list), values);
        EXPECT_EQ(list.wide, c.wide_at >= 0);
    }
}

} // namespace
