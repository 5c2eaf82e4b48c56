// The campaign's command line: its options in one record, parsed, and the
// usage text that --help prints.
#pragma once

#include <string>
#include <vector>

#include "campaign/solvers.hpp"

struct options {
    long jobs = 0;       // 0: the cores
    long limit = 60;     // seconds
    long memory_mib = 0; // each run's memory, 0 for none
    std::string dir = "campaign";
    std::string sshloginfile;
    bool resume = false;
    bool count = false;    // print the number of runs, and run none
    bool plot_log = false; // the cactus plot's time axis in logarithms
    long task = 0;         // 0: all of them
    bool asked_help = false, asked_version = false;
    std::vector<solver> solvers;
    std::vector<std::string> instances;
};

// Whether text is a whole number from 1 to INT_MAX, stored in value.
bool positive(const std::string& text, long& value);

// Parses the command line; false with the reason in error.
bool parse_arguments(int argc, char** argv, options& opt, std::string& error);

// What --help prints, the limits' rules taken from limits.hpp.
std::string help_text();
