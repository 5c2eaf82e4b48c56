// A strict reader of OPB models, written for the tests: it accepts exactly
// the linear pseudo-Boolean competition grammar that the model uses, checks
// the header against what the model holds, and fails on anything else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct opb_term {
    std::int64_t coefficient;
    bool negated;
    std::int64_t variable;
};

struct opb_constraint {
    std::vector<opb_term> terms;
    __int128 rhs;
};

struct opb_model {
    std::int64_t variables;   // from the header line
    std::int64_t constraints; // from the header line
    std::vector<opb_term> objective;
    std::vector<opb_constraint> rows;
    std::string header_line;
    std::string closing_line; // the last line, a comment; empty if there is none
};

// Parses text. Constraints without terms are refused unless allow_empty
// (the model of an instance with no bins has them). The header's counts must
// equal the highest variable used and the number of constraints. On failure
// returns false and sets error to "line L: what is wrong".
bool parse_opb(const std::string& text, bool allow_empty, opb_model& model, std::string& error);

std::string int128_text(__int128 v);

struct instance;

// Re-derives the model of inst from its definition and compares it with
// text, row by row and term by term. Returns "" when they agree, otherwise
// what differs first.
std::string check_model(const instance& inst, const std::string& text);
