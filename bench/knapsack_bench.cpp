// In-process benchmarks of the pattern bound's knapsack, for the costs
// that choose between its two forms: the search of states, in one
// resource and in two, given as nanoseconds a state, and the dynamic
// programme over the loads, as nanoseconds a step (a cell times a piece).
// The knapsacks are hard ones, as the pricing meets near the LP's optimum:
// each shape's value its size's share of the capacity, give or take a
// hundredth, so that nearly every set near full is near the best.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bound/knapsack.hpp"
#include "bound/loads_programme.hpp"
#include "bound/sparse_knapsack.hpp"

namespace {

struct hard_knapsack {
    std::vector<shape> shapes;
    std::vector<double> value;
    bin_type bin;
};

// m shapes of sizes from a seventh to two thirds of a capacity c, up to
// 20 of each, in one resource or in two.
hard_knapsack make(std::size_t m, std::int64_t c, bool two) {
    std::uint64_t state = 11;
    auto draw = [&](std::int64_t low, std::int64_t high) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + static_cast<std::int64_t>((state >> 33) % (high - low + 1));
    };
    hard_knapsack k{{}, {}, {c, two ? c : 0}};
    for (std::size_t s = 0; s < m; ++s) {
        const std::int64_t d1 = draw(c / 7, 2 * c / 3), d2 = two ? draw(c / 7, 2 * c / 3) : 0;
        k.shapes.push_back({d1, d2, draw(1, 20)});
        const double share = two ? (double(d1) + double(d2)) / (2.0 * double(c)) : double(d1) / c;
        k.value.push_back(share * (1 + double(draw(-100, 100)) / 10000));
    }
    return k;
}

void search(benchmark::State& st, bool two) {
    const hard_knapsack k = make(static_cast<std::size_t>(st.range(0)), st.range(1), two);
    double states = 0;
    for (auto _ : st) {
        const sparse_answer<double> a = sparse_knapsack(k.shapes, k.value, k.bin, 1e7, 1.0);
        benchmark::DoNotOptimize(a.value);
        states += a.states;
    }
    st.counters["ns_per_state"] =
        benchmark::Counter(states, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_search_one_resource(benchmark::State& st) {
    search(st, false);
}
void BM_search_two_resources(benchmark::State& st) {
    search(st, true);
}
BENCHMARK(BM_search_one_resource)->Args({125, 500000})->Args({250, 1500000});
BENCHMARK(BM_search_two_resources)->Args({50, 1000})->Args({100, 1000});

void BM_programme(benchmark::State& st) {
    const hard_knapsack k = make(static_cast<std::size_t>(st.range(0)), st.range(1), st.range(2));
    double pieces = 0;
    for (std::size_t s = 0; s < k.shapes.size(); ++s)
        pieces += std::floor(std::log2(double(k.shapes[s].count))) + 1;
    const double cells = double(k.bin.c1 + 1) * double(k.bin.c2 + 1);
    knapsack_room room;
    const loads_ask<double> exact{load_unit{}, rounding::up, nullptr, 0.0};
    std::vector<std::int64_t> taken;
    for (auto _ : st)
        benchmark::DoNotOptimize(knapsack_by_loads(k.shapes, k.value, k.bin, exact, &room, taken));
    st.counters["ns_per_step"] =
        benchmark::Counter(cells * pieces * double(st.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_programme)->Args({125, 100000, 0})->Args({50, 150, 1});

} // namespace

BENCHMARK_MAIN();
