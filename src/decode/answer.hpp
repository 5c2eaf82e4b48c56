// A pseudo-Boolean solver's answer in the competition output format: "c"
// comment lines, an "s STATUS" line, "o N" objective lines and "v" lines of
// literals ("x3" true, "-x3" false), read as it streams past. Of the literals
// only two bits a variable are kept, whatever the answer's length. Lines of
// no known kind, such as a solver's or a runtime's own messages merged into
// the answer, are counted and skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/byte_source.hpp"
#include "io/large_memory.hpp"
#include "io/shown_bytes.hpp"

// What the answer says of variables 1 to count: bit 2(v-1) is set when it
// gives v true, bit 2(v-1)+1 when it gives v false.
struct given_values {
    std::int64_t count = 0;
    std::unique_ptr<std::uint64_t[], free_release> words; // null until a "v" line comes
};

constexpr int given_true = 1, given_false = 2;
// The bit of each pair of a word that says true: of every variable's pair,
// the low one.
constexpr std::uint64_t given_true_bits = 0x5555555555555555ull;

// given_true, given_false, both or 0 for variable v, 1 <= v <= count.
inline unsigned given(const given_values& g, std::int64_t v) {
    if (!g.words) return 0;
    const std::uint64_t k = static_cast<std::uint64_t>(v - 1);
    return static_cast<unsigned>(g.words[k >> 5] >> (2 * (k & 31))) & 3;
}

// A literal whose variable is outside 1 to count, and the line it is on. The
// variable is as it is written without leading zeros, or its first digits
// with "..." where it is beyond what a message shows.
struct range_fault {
    std::int64_t line;
    std::string variable;
};

// How many range faults are kept to be listed; the rest are only counted.
constexpr std::size_t listed_range_faults = 10;

// No known status is longer; a longer one is refused as soon as it is seen.
constexpr std::size_t max_status_bytes = 48;

struct solver_answer {
    std::string status; // the words after "s ", "" when there is no "s" line
    std::int64_t status_line = 0;
    bool has_objective = false;
    std::int64_t objective = 0;   // the last "o" value
    bool has_values = false;      // at least one "v" line
    std::int64_t values_line = 0; // the first "v" line of the last solution
    // How many solutions the answer lists, each its "v" lines: a solver may
    // list every one it finds, each followed by its "o" line, the best
    // last. Only the last one is kept.
    std::int64_t solutions = 0;
    given_values values;
    // Literals out of range: the first ones, their count, and the highest
    // variable among them (beyond_64_bits when it does not fit).
    range_fault range_faults[listed_range_faults];
    std::int64_t range_fault_count = 0;
    std::uint64_t highest_out_of_range = 0;
    bool beyond_64_bits = false;
    // Lines of no known kind: their count, and the first one's line and
    // bytes, as far as a message shows them (cut when longer).
    std::int64_t skipped_lines = 0;
    std::int64_t first_skipped_line = 0;
    std::string first_skipped_text;
    bool first_skipped_cut = false;
    // The "v" line on which the answer ends without a line feed, or 0.
    std::int64_t cut_line = 0;
};

// How many of the variables the answer gives a value.
std::int64_t given_count(const given_values& g);
// The highest variable that the answer gives a value, 0 for none.
std::int64_t highest_given(const given_values& g);

// Reads the whole answer to the model of `variables` variables. Blank lines
// are skipped, blanks may stand before a line's kind, and a carriage return
// before a line feed is dropped. A malformed line of a known kind, an "s"
// line that is not a known status or differs from an earlier one, values
// together with "s UNSATISFIABLE", or a line of no known kind that holds a
// control byte (no log does) outside a colour sequence (ESC "[" ... "m")
// ends the reading as soon as it is seen: false with "line L: ..." in
// error. So does an answer cut short: one whose last line ends without a
// line feed, inside a literal, or with variables left without a value. A
// failed read, wherever it falls, gives false with "read error: ..." and
// src.read_error set.
//
// The common literals are read in place, a window at a time; plain reads
// every one byte by byte, as the fast path's definition, for the tests.
enum class answer_reading { fast, plain };
bool read_answer(byte_source& src, std::int64_t variables, solver_answer& answer,
                 std::string& error, answer_reading reading = answer_reading::fast);
