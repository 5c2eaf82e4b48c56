// In-process benchmark of the instance reader alone, on instance text held
// in memory: one bin and ten million items, the shape whose text is largest
// for its model, laid out as gen_instance writes it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "instance.hpp"

namespace {

std::string instance_text(std::int64_t n, std::int64_t m) {
    std::uint64_t state = 7;
    auto draw = [&](std::int64_t low, std::int64_t high) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + static_cast<std::int64_t>((state >> 33) % (high - low + 1));
    };
    std::string text = std::to_string(n) + "\n";
    char line[64];
    for (std::int64_t i = 1; i <= n; ++i) {
        std::int64_t c1 = draw(1000, 10000), c2 = draw(1000, 10000);
        text.append(line, std::snprintf(line, sizeof line, "bin%ld %ld %ld\n", i, c1, c2));
    }
    text += std::to_string(m) + "\n";
    for (std::int64_t j = 1; j <= m; ++j) {
        std::int64_t d1 = draw(1, 1000), d2 = draw(1, 1000);
        text.append(line, std::snprintf(line, sizeof line, "item%ld %ld %ld\n", j, d1, d2));
    }
    return text;
}

void read_text(benchmark::State& state) {
    const std::string text = instance_text(state.range(0), state.range(1));
    for (auto _ : state) {
        byte_source src;
        source_from_memory(src, text.data(), text.size());
        instance inst;
        std::string error;
        if (!read_instance(src, inst, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(inst.demand2.size);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

} // namespace

BENCHMARK(read_text)->Args({1, 10000000})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
