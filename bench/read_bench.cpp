// In-process benchmarks of the two readers and of first fit. The instance
// reader on instance text held in memory, laid out as gen_instance writes
// it: one bin and ten million items, the shape whose text is largest for its
// model, and a million bins of ten items; and the same from a file, by one
// thread and by two. The answer reader on a solver's complete answer for
// 1000 bins and 10000 items (10^7 variables, every one given), held in
// memory. Beside the instance reader, the pass that any reader of the same
// text makes at least: the readers' bit masks of every window, counting its
// line feeds. It runs at the speed of the machine's memory, and shows when a
// process runs in one of the machine's slow spells, which slow it too. First
// fit on 100000 bins and 100000 items that each fill a bin, where a search of
// every open bin for every item would take quadratic time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "decode/answer.hpp"
#include "decode/first_fit.hpp"
#include "instance/instance.hpp"
#include "instance/numbering.hpp"
#include "io/scan.hpp"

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

void scan_text(benchmark::State& state) {
    const std::string text = instance_text(state.range(0), state.range(1));
    const auto* const first = reinterpret_cast<const unsigned char*>(text.data());
    const std::ptrdiff_t windows = static_cast<std::ptrdiff_t>(text.size()) / scan_window;
    for (auto _ : state) {
        std::int64_t lines = 0;
        for (std::ptrdiff_t k = 0; k < windows; ++k)
            lines += bits_set(scan_masks(first + k * scan_window).line_feed);
        for (std::size_t k = static_cast<std::size_t>(windows * scan_window); k < text.size(); ++k)
            lines += text[k] == '\n';
        if (lines != state.range(0) + state.range(1) + 2)
            state.SkipWithError("line feeds miscounted");
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The same text from a file, as the program reads standard input: by the
// reader alone (third argument 0), or with stretches read ahead by a second
// thread (1). The file is written just before, so that it is in the page
// cache for every repetition.
void read_file(benchmark::State& state) {
    const std::string text = instance_text(state.range(0), state.range(1));
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/pack2opb-read-bench-XXXXXX";
    const int fd = mkstemp(&path[0]);
    if (fd >= 0) unlink(path.c_str()); // nothing left of it, however the run ends
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        if (fd >= 0) close(fd);
        state.SkipWithError("cannot write the instance file");
        return;
    }
    const ahead_settings ahead = state.range(2) ? machine_ahead() : ahead_settings{0, 0, 0};
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        byte_source src;
        source_from_fd(src, fd);
        instance inst;
        std::string error;
        std::int64_t stretches;
        if (!read_instance_ahead(src, inst, error, ahead, stretches))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(inst.demand2.size);
        state.counters["stretches"] = static_cast<double>(stretches);
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// An answer as a solver prints it: every variable on "v" lines of about 80
// bytes, item j in bin (j-1) mod n + 1, every bin used.
std::string answer_text(std::int64_t n, std::int64_t m) {
    std::string text = "c a complete answer\ns SATISFIABLE\no " + std::to_string(n) + "\n";
    std::string line = "v";
    for (std::int64_t v = 1; v <= variable_count(n, m); ++v) {
        bool value = v <= n;
        if (v > n) {
            const std::int64_t i = (v - n - 1) / m + 1, j = (v - n - 1) % m + 1;
            value = (j - 1) % n + 1 == i;
        }
        line += value ? " x" : " -x";
        line += std::to_string(v);
        if (line.size() >= 80) {
            text += line + "\n";
            line = "v";
        }
    }
    return text + line + "\n";
}

void read_answer_text(benchmark::State& state) {
    const std::int64_t n = state.range(0), m = state.range(1);
    const std::string text = answer_text(n, m);
    for (auto _ : state) {
        byte_source src;
        source_from_memory(src, text.data(), text.size());
        solver_answer answer;
        std::string error;
        if (!read_answer(src, variable_count(n, m), answer, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(answer.values.words.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void first_fit_one_item_a_bin(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    std::string text = std::to_string(n) + "\n";
    for (std::int64_t i = 1; i <= n; ++i) text += "b" + std::to_string(i) + " 1 1\n";
    text += std::to_string(n) + "\n";
    for (std::int64_t j = 1; j <= n; ++j) text += "i" + std::to_string(j) + " 1 1\n";
    byte_source src;
    source_from_memory(src, text.data(), text.size());
    instance inst;
    std::string error;
    if (!read_instance(src, inst, error)) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        packing p;
        if (!first_fit(inst, p)) state.SkipWithError("first fit found no packing");
        benchmark::DoNotOptimize(p.bin_of.data());
    }
}

} // namespace

BENCHMARK(read_text)->Args({1, 10000000})->Args({1000000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(scan_text)->Args({1, 10000000})->Args({1000000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(read_file)
    ->Args({1, 10000000, 0})
    ->Args({1, 10000000, 1})
    ->Args({1000000, 10, 0})
    ->Args({1000000, 10, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(read_answer_text)->Args({1000, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(first_fit_one_item_a_bin)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
