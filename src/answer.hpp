// A pseudo-Boolean solver's answer in the competition output format: "c"
// comment lines, an "s STATUS" line, "o N" objective lines and "v" lines of
// literals ("x3" true, "-x3" false).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.hpp"

struct literal {
    std::int64_t variable;
    bool value;
    std::int64_t line; // where the answer gives it
};

struct solver_answer {
    std::string status; // the words after "s ", "" when there is no "s" line
    bool has_objective;
    std::int64_t objective; // the last "o" value
    bool has_values;        // at least one "v" line
    std::vector<literal> literals;
};

// Reads the whole answer. Blank lines are skipped and a carriage return
// before a line feed is dropped. On a line of any other kind, or a malformed
// one, returns false with "line L: ..." in error.
bool read_answer(byte_source& src, solver_answer& answer, std::string& error);
