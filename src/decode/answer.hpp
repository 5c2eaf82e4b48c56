// A pseudo-Boolean solver's answer in the competition output format: "c"
// comment lines, an "s STATUS" line, "o N" objective lines and "v" lines of
// literals ("x3" true, "-x3" false), read as it streams past. Of the literals
// only two bits a variable are kept, whatever the answer's length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "large_memory.hpp"

// What the answer says of variables 1 to count: bit 2(v-1) is set when it
// gives v true, bit 2(v-1)+1 when it gives v false.
struct given_values {
    std::int64_t count = 0;
    std::unique_ptr<std::uint64_t[], free_release> words; // null until a "v" line comes
};

constexpr int given_true = 1, given_false = 2;

// given_true, given_false, both or 0 for variable v, 1 <= v <= count.
inline unsigned given(const given_values& g, std::int64_t v) {
    if (!g.words) return 0;
    const std::uint64_t k = static_cast<std::uint64_t>(v - 1);
    return static_cast<unsigned>(g.words[k >> 5] >> (2 * (k & 31))) & 3;
}

// A literal whose variable is outside 1 to count, and the line it is on.
struct range_fault {
    std::int64_t line;
    std::int64_t variable;
};

// No known status is longer; a longer one is refused as soon as it is seen.
constexpr std::size_t max_status_bytes = 48;

struct solver_answer {
    std::string status; // the words after "s ", "" when there is no "s" line
    std::int64_t status_line = 0;
    bool has_objective = false;
    std::int64_t objective = 0; // the last "o" value
    bool has_values = false;    // at least one "v" line
    given_values values;
    // Range faults in the order given: the first ones in memory, the rest,
    // past held_range_faults, in an unnamed temporary file.
    std::vector<range_fault> range_faults;
    std::FILE* spilled_faults = nullptr;
    std::int64_t spilled_count = 0;
};

constexpr std::size_t held_range_faults = 1 << 16;

// Reads the whole answer to the model of `variables` variables. Blank lines
// are skipped and a carriage return before a line feed is dropped. A line
// of another kind, a malformed one, or an "s" line that is not a known
// status or differs from an earlier one ends the reading as soon as it is
// seen: false with "line L: ..." in error. A failed read gives false with
// "read error: ..." and src.read_error set.
bool read_answer(byte_source& src, std::int64_t variables, solver_answer& answer,
                 std::string& error);

// Releases the temporary file of spilled range faults, if any.
void close_answer(solver_answer& answer);

// The range faults in the order given, a block at a time: call with k = 0
// first and then with the k it returns; an empty block ends them.
std::int64_t next_range_faults(solver_answer& answer, std::int64_t k,
                               std::vector<range_fault>& block);
