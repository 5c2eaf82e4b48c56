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

// Items in decreasing order of the key into bins by decreasing sum of
// capacities, ties in input order: a used bin with room for both demands
// first, else an unused one that the item leaves within 0, else the first
// unused one with room, which it opens. The larger relative demand is a
// fraction, demand over the largest capacity, in long double (correctly
// rounded, so equal fractions tie); the sum of the two, over their common
// denominator.
plain_result plain_first_fit(const std::vector<std::int64_t>& c1,
                             const std::vector<std::int64_t>& c2,
                             const std::vector<std::int64_t>& d1,
                             const std::vector<std::int64_t>& d2, fit_order key) {
    std::int64_t s1 = 1, s2 = 1;
    for (std::int64_t c : c1) s1 = std::max(s1, c);
    for (std::int64_t c : c2) s2 = std::max(s2, c);
    auto order = [&](const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b,
                     fit_order by) {
        auto size = [&](std::size_t x) -> long double {
            const long double r1 = static_cast<long double>(a[x]) / s1,
                              r2 = static_cast<long double>(b[x]) / s2;
            if (by == fit_order::larger_relative) return std::max(r1, r2);
            if (by == fit_order::relative_sum)
                return static_cast<long double>(__int128(a[x]) * s2 + __int128(b[x]) * s1);
            return static_cast<long double>(__int128(a[x]) + b[x]);
        };
        std::vector<std::size_t> o(a.size());
        std::iota(o.begin(), o.end(), 0);
        std::stable_sort(o.begin(), o.end(),
                         [&](std::size_t x, std::size_t y) { return size(x) > size(y); });
        return o;
    };
    const std::vector<std::size_t> bins = order(c1, c2, fit_order::demand_sum),
                                   items = order(d1, d2, key);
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
        const instance inst = read_text(instance_text(c1, c2, d1, d2));
        // The relative orders' plain keys are fractions in long double,
        // exact for the small weights only.
        const bool small = round % 50 != 49;
        for (fit_order order : fit_orders) {
            if (order != fit_order::demand_sum && !small) continue;
            SCOPED_TRACE("order " + std::to_string(static_cast<int>(order)));
            const plain_result expected = plain_first_fit(c1, c2, d1, d2, order);
            packing p;
            ASSERT_EQ(first_fit(inst, p, order), expected.found);
            if (!expected.found) continue;
            ++found;
            EXPECT_EQ(p.bin_of, expected.bin_of);
            EXPECT_EQ(p.used, expected.used);
        }
    }
    EXPECT_GT(found, 3000); // most rounds test a packing, not only its absence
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

TEST(first_fit, the_best_of_its_orders_is_kept) {
    // Five bins of (10, 100), where a demand of 1 of the first resource
    // weighs as much as 10 of the second.
    const std::string bins = "5 a 10 100 b 10 100 c 10 100 d 10 100 e 10 100\n";
    const struct {
        const char* name;
        std::string items;
        std::int64_t bins[3]; // by each order: demand sum, larger relative, relative sum
        std::int64_t best;
    } cases[] = {
        {"the larger relative demand best",
         "6 p 5 30 q 3 29 r 7 15 s 6 56 t 5 11 u 4 16\n",
         {4, 3, 4},
         3},
        {"the sum of relative demands best",
         "5 p 1 44 q 5 46 r 5 12 s 4 36 t 5 31\n",
         {3, 3, 2},
         2},
        {"all alike", "2 p 5 50 q 5 50\n", {1, 1, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const instance inst = read_text(bins + c.items);
        for (std::size_t k = 0; k < 3; ++k) {
            packing p;
            ASSERT_TRUE(first_fit(inst, p, fit_orders[k]));
            std::int64_t used = 0;
            for (unsigned char u : p.used) used += u;
            EXPECT_EQ(used, c.bins[k]) << k;
        }
        packing best;
        ASSERT_TRUE(best_first_fit(inst, best));
        EXPECT_EQ(best.bins_used, c.best);
    }
}
