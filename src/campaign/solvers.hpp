// The solvers of a campaign: the ones it knows by name, and any other given
// as NAME=COMMAND, a command line with {model} and {limit} in it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct solver {
    std::string name;    // its folder in the results and its column in the tables
    std::string command; // the command line, {model} and {limit} still in it
};

// The solver that `given`, the value of -s, names: "clasp", "sat4j" or
// NAME=COMMAND; false with the reason in error when it names none.
bool parse_solver(const std::string& given, solver& s, std::string& error);

// Why the solver cannot run on this machine, or "" when its program is
// there: the command's first word, found in PATH, or its path; and for a
// command that runs a jar, the jar.
std::string missing_program(const solver& s);

// Where the command's program is named: its first word past any leading
// NAME=value assignments, from start, length bytes; false when it has none.
bool program_word(const std::string& command, std::size_t& start, std::size_t& length);

// The solver's command line for a run: {model} becomes the model's path,
// quoted for the shell whatever its bytes, and {limit} the limit in seconds.
std::string command_for(const solver& s, const std::string& model, long limit);

// text quoted for the shell: in single quotes, each of its own written '\''.
std::string shell_quoted(const std::string& text);
