// In-process benchmark of the model writer, into a sink that discards:
// long lines (per-bin capacity constraints of many items) and short lines
// (per-item assignment constraints over few bins).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "translate/constraints.hpp"

namespace {

instance make_instance(std::int64_t n, std::int64_t m) {
    instance inst{n, {}, {}, m, {}, {}};
    std::uint64_t state = 42;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::int64_t>(state >> 33);
    };
    for (std::int64_t i = 0; i < n; ++i) {
        append(inst.capacity1, 1000 + next() % 9001);
        append(inst.capacity2, 1000 + next() % 9001);
    }
    for (std::int64_t j = 0; j < m; ++j) {
        append(inst.demand1, 1 + next() % 1000);
        append(inst.demand2, 1 + next() % 1000);
    }
    return inst;
}

// Writes to /dev/null through the writer's own buffer and write(2).
void run(benchmark::State& state, void (*write)(opb_writer&, const instance&, model_memory&),
         std::int64_t terms_per_run) {
    const instance inst = make_instance(state.range(0), state.range(1));
    std::string text; // one run kept once, to know its size
    opb_writer probe;
    open_writer(probe, &text);
    model_memory memory;
    prepare_model(inst, memory, probe);
    write(probe, inst, memory);
    flush_writer(probe);
    const std::int64_t bytes_per_run = static_cast<std::int64_t>(text.size());
    std::string().swap(text);

    int fd = open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        opb_writer w;
        open_writer(w, fd);
        write(w, inst, memory);
        flush_writer(w);
        benchmark::DoNotOptimize(w.constraint_count);
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * bytes_per_run);
    // Seconds per term, shown with an SI prefix ("2.5n" is 2.5 ns).
    state.counters["time_per_term"] = benchmark::Counter(
        static_cast<double>(terms_per_run),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void long_lines(benchmark::State& state) {
    // 2n lines of m+1 terms each.
    run(state, write_bin_capacity_constraints, 2 * state.range(0) * (state.range(1) + 1));
}

void short_lines(benchmark::State& state) {
    // 2m lines of n terms each.
    run(state, write_assignment_constraints, 2 * state.range(0) * state.range(1));
}

} // namespace

BENCHMARK(long_lines)->Args({10, 100000})->Args({100, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(short_lines)
    ->Args({2, 500000})
    ->Args({10, 100000})
    ->Args({100000, 10})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
