// First fit: the packing it finds, against first fit worked out the plain
// way, by scanning every bin for every item.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "decode/first_fit.hpp"
#include "instance_text.hpp"

namespace {

struct plain_result {
    bool found;
    std::vector<std::int64_t> bin_of; // 1-based bins
    std::vector<unsigned char> used;
};

// Items by decreasing sum of demands into bins by decreasing sum of
// capacities, ties in input order: a used bin with room for both demands
// first, else an unused one that the item leaves within 0, else the first
// unused one with room, which it opens.
plain_result plain_first_fit(const std::vector<std::int64_t>& c1,
                             const std::vector<std::int64_t>& c2,
                             const std::vector<std::int64_t>& d1,
                             const std::vector<std::int64_t>& d2) {
    auto order = [](const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
        std::vector<std::size_t> o(a.size());
        std::iota(o.begin(), o.end(), 0);
        std::stable_sort(o.begin(), o.end(), [&](std::size_t x, std::size_t y) {
            return __int128(a[x]) + b[x] > __int128(a[y]) + b[y];
        });
        return o;
    };
    const std::vector<std::size_t> bins = order(c1, c2), items = order(d1, d2);
    std::vector<__int128> load1(c1.size()), load2(c1.size());
    plain_result r{true, std::vector<std::int64_t>(d1.size()),
                   std::vector<unsigned char>(c1.size())};
    for (std::size_t j : items) {
        bool placed = false;
        for (int pass = 0; pass < 3 && !placed; ++pass)
            for (std::size_t i : bins) {
                if ((pass == 0) != (r.used[i] != 0)) continue;
                const __int128 limit1 = pass == 1 ? 0 : c1[i], limit2 = pass == 1 ? 0 : c2[i];
                if (load1[i] + d1[j] > limit1 || load2[i] + d2[j] > limit2) continue;
                load1[i] += d1[j];
                load2[i] += d2[j];
                if (pass == 2) r.used[i] = 1;
                r.bin_of[j] = static_cast<std::int64_t>(i) + 1;
                placed = true;
                break;
            }
        if (!placed) return {false, {}, {}};
    }
    return r;
}

std::string instance_text(const std::vector<std::int64_t>& c1, const std::vector<std::int64_t>& c2,
                          const std::vector<std::int64_t>& d1,
                          const std::vector<std::int64_t>& d2) {
    std::string text = std::to_string(c1.size()) + "\n";
    for (std::size_t i = 0; i < c1.size(); ++i)
        text += "b" + std::to_string(i) + " " + std::to_string(c1[i]) + " " +
                std::to_string(c2[i]) + "\n";
    text += std::to_string(d1.size()) + "\n";
    for (std::size_t j = 0; j < d1.size(); ++j)
        text += "i" + std::to_string(j) + " " + std::to_string(d1[j]) + " " +
                std::to_string(d2[j]) + "\n";
    return text;
}

TEST(first_fit, finds_the_packing_of_the_plain_search) {
    // Random instances of every sign, with many ties and tight bins, among
    // them extremes of 64 bits whose sums need more.
    std::mt19937_64 random(11);
    const std::int64_t extremes[] = {INT64_MIN, INT64_MAX, -1, 0};
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::size_t n = random() % 12, m = random() % 30;
        const std::int64_t low = round % 3 == 0 ? -3 : 0, high = 4 + round % 9;
        auto weight = [&](std::int64_t scale) {
            if (round % 50 == 49 && random() % 8 == 0) return extremes[random() % 4];
            return scale * (low + static_cast<std::int64_t>(random() % (high - low + 1)));
        };
        std::vector<std::int64_t> c1(n), c2(n), d1(m), d2(m);
        for (std::size_t i = 0; i < n; ++i) c1[i] = weight(3), c2[i] = weight(3);
        for (std::size_t j = 0; j < m; ++j) d1[j] = weight(1), d2[j] = weight(1);
        const plain_result expected = plain_first_fit(c1, c2, d1, d2);
        const instance inst = read_text(instance_text(c1, c2, d1, d2));
        packing p;
        ASSERT_EQ(first_fit(inst, p), expected.found);
        if (!expected.found) continue;
        ++found;
        EXPECT_EQ(p.bin_of, expected.bin_of);
        EXPECT_EQ(p.used, expected.used);
    }
    EXPECT_GT(found, 1000); // most rounds test a packing, not only its absence
}

TEST(first_fit, one_item_in_every_bin) {
    // Each item fills a bin: bins open in order of decreasing capacity, ties
    // in input order, and items go in order of decreasing demand.
    const instance inst = read_text("4 a 1 1 b 2 2 c 1 1 d 2 2\n4 w 1 1 x 2 1 y 1 1 z 2 2\n");
    packing p;
    ASSERT_TRUE(first_fit(inst, p));
    // z (4) into b, x (3) into d, w (2) into a, y (2) into c.
    EXPECT_EQ(p.bin_of, (std::vector<std::int64_t>{1, 4, 3, 2}));
    EXPECT_EQ(p.used, (std::vector<unsigned char>{1, 1, 1, 1}));
}

} // namespace
