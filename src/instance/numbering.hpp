// The numbering of the model's variables and the model's declared size: what
// the model is, apart from how its text is written, shared by the translator
// and by the decoder that reads a solver's answer back.
#pragma once

#include <cstdint>

// Variable numbering for n bins and m items: the n bin variables first, then
// the assignment variables bin by bin.
inline std::int64_t bin_var(std::int64_t i) {
    return i;
}
inline std::int64_t assign_var(std::int64_t n, std::int64_t m, std::int64_t i, std::int64_t j) {
    return n + (i - 1) * m + j;
}

// n*(m+1) and 2*(n+m)+2 for counts n, m >= 0; -1 when the value would leave
// the signed 64-bit range.
inline std::int64_t variable_count(std::int64_t n, std::int64_t m) {
    // n*m + n, so that m+1 is never formed on its own.
    std::int64_t product, total;
    if (__builtin_mul_overflow(n, m, &product) || __builtin_add_overflow(product, n, &total))
        return -1;
    return total;
}

inline std::int64_t declared_constraint_count(std::int64_t n, std::int64_t m) {
    std::int64_t sum, twice, total;
    if (__builtin_add_overflow(n, m, &sum) || __builtin_mul_overflow(sum, 2, &twice) ||
        __builtin_add_overflow(twice, 2, &total))
        return -1;
    return total;
}
