// A run's record, runs/SOLVER/INSTANCE/run: what the run measured, a line
// per field, "key", a tab, and the value with its tabs, line feeds and
// backslashes written \t, \n and \\.
#pragma once

#include <string>

struct run_record {
    std::string instance;      // the instance's name
    std::string instance_file; // its copy, instances/NAME.txt
    std::string solver;
    std::string command; // the solver's command line, {model} and {limit} in it
    long time_limit_s = 0;
    std::string wall_s;   // seconds, to the millisecond; "" when it did not run
    long max_rss_kib = 0; // the peak resident memory of the solver and its children
    int solver_exit = -1; // its exit status, 128 and the signal when one ended it
    bool killed = false;  // stopped at its limit and the grace after it
    int decoder_exit = -1;
    bool bad_instance = false; // pack2opb refused the instance
    std::string message;       // then, its message
};

std::string record_text(const run_record& r);

// The record in text; false when it is not one.
bool parse_record(const std::string& text, run_record& r);
