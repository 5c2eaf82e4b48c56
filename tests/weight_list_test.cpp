// The list of weights: values in blocks, in 16 bits until one does not fit,
// then in 32 until one does not fit, then in 64.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "weights.hpp"

namespace {

TEST(weight_list, every_value_reads_back_by_index_and_in_order) {
    const std::int64_t b = first_block_values;
    const struct {
        const char* name;
        std::int64_t count;
        // Index of the first value beyond 16 bits and of the first beyond 32;
        // -1 for none.
        std::int64_t narrow_at, wide_at;
        int bits; // how the list holds its last values
    } cases[] = {
        {"empty", 0, -1, -1, 16},
        {"one value", 1, -1, -1, 16},
        {"exactly the first block", b, -1, -1, 16},
        {"into the third block", 3 * b + 5, -1, -1, 16},
        {"32 bits from the first value", 100, 0, -1, 32},
        {"64 bits from the first value", 100, -1, 0, 64},
        {"32 bits in the middle of the second block", 3 * b, b + 7, -1, 32},
        {"then 64 bits in the same block", 3 * b, b + 7, b + 900, 64},
        {"then 64 bits in a later block", 5 * b, 9, 3 * b + 1, 64},
        {"64 bits straight from 16 in the middle of a block", 3 * b, -1, b + 3, 64},
        {"wider at the start of a block", 4 * b, b, 3 * b, 64},
        {"wider as the last value", 2 * b + 1, -1, 2 * b, 64},
        {"32 bits at a block's last value, then more", 2 * b, b - 1, -1, 32},
        {"32 bits as the last value, far from the ends of a block", 2 * b + 100, 2 * b + 99, -1,
         32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(static_cast<std::uint64_t>(c.count));
        std::vector<std::int64_t> values;
        int width = 16;
        for (std::int64_t k = 0; k < c.count; ++k) {
            if (k == c.narrow_at) width = 32;
            if (k == c.wide_at) width = 64;
            // Values at and near the limits of the width reached; after a
            // wider value, narrower ones as well.
            const std::int64_t small[] = {INT16_MAX, INT16_MIN, 0, -1,
                                          static_cast<std::int16_t>(random())};
            const std::int64_t narrow[] = {INT32_MAX, INT32_MIN, INT16_MAX + 1, INT16_MIN - 1,
                                           static_cast<std::int32_t>(random())};
            std::int64_t v = small[random() % 5];
            if (width >= 32 && random() % 2) v = narrow[random() % 5];
            if (width == 64 && random() % 2) v = static_cast<std::int64_t>(random());
            if (k == c.narrow_at) v = INT16_MAX + 1;
            if (k == c.wide_at) v = std::int64_t(INT32_MIN) - 1;
            values.push_back(v);
        }
        // One by one, and in batches of 0 to 70 values, of 1 to 3, or up to
        // three blocks, which cross blocks and widths; a batch whose values
        // all fit in 16 bits goes in as such half the time, whatever the
        // list holds by then.
        const weight_list one_by_one = weight_list_of(values);
        weight_list batched;
        for (std::size_t k = 0; k < values.size();) {
            const std::size_t kind = random() % 4;
            const std::size_t most = kind == 0 ? 3 * b : kind == 1 ? 3 : 71;
            const std::size_t n =
                std::min<std::size_t>(random() % most + (kind == 1), values.size() - k);
            std::vector<std::int16_t> small;
            std::int64_t sum = 0;
            for (std::size_t j = k; j < k + n; ++j)
                if (values[j] == static_cast<std::int16_t>(values[j])) {
                    small.push_back(static_cast<std::int16_t>(values[j]));
                    sum += values[j];
                }
            if (small.size() == n && random() % 2)
                append_small(batched, small.data(), static_cast<std::int64_t>(n), sum);
            else
                append_all(batched, values.data() + k, static_cast<std::int64_t>(n));
            k += n;
        }
        __int128 total = 0;
        for (std::int64_t v : values) total += v;
        for (const weight_list* list : {&one_by_one, static_cast<const weight_list*>(&batched)}) {
            ASSERT_EQ(list->size, c.count);
            for (std::int64_t k = 0; k < c.count; ++k)
                ASSERT_EQ(weight_at(*list, k), values[k]) << "index " << k;
            EXPECT_EQ(weight_vector(*list), values);
            EXPECT_EQ(list->bits, c.bits);
            EXPECT_TRUE(list->total == total);
            // A cursor started anywhere, at the ends of blocks above all,
            // reads on from there.
            std::vector<std::int64_t> starts = {0, c.count};
            for (std::int64_t s = b; s <= c.count; s = 2 * s + b)
                starts.insert(starts.end(), {s - 1, s, s + 1});
            starts.push_back(static_cast<std::int64_t>(random() % (c.count + 1)));
            for (std::int64_t s : starts) {
                if (s > c.count) continue;
                weight_cursor cursor = weight_cursor_at(*list, s);
                for (std::int64_t k = s; k < c.count; ++k)
                    ASSERT_EQ(next_weight(cursor), values[k]) << "from " << s << ", index " << k;
            }
        }
    }
}

} // namespace
