// Integers for the tests' random cases: each from lo to hi, drawn from a
// seeded generator, so that a test draws the same cases on every run.
#pragma once

#include <cstdint>
#include <random>

struct picker {
    std::mt19937_64 random;
    std::int64_t operator()(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(hi - lo + 1));
    }
};
