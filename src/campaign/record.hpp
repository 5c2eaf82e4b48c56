// A run's record, runs/SOLVER/INSTANCE/run: what the run measured and the
// decoder's verdict on its answer, a line per field, "key", a tab, and the
// value with its tabs, line feeds and backslashes written \t, \n and \\.
// The tables are made from the records alone.
#pragma once

#include <string>

#include "verdict/outcome.hpp"

struct run_record {
    // The run.
    std::string instance;      // the instance's name
    std::string instance_file; // its copy, instances/NAME.txt
    std::string solver;
    std::string command; // the solver's command line, {model} and {limit} in it
    long time_limit_s = 0;
    long memory_limit_mib = 0;         // 0 when none was set
    std::string host;                  // the machine it ran on
    std::string slurm_job, slurm_task; // the Slurm job and array task, when set

    // What it measured; the times "" when the solver did not run.
    std::string wall_s;        // seconds, to the millisecond
    std::string cpu_s;         // user and system time of the solver and all it started
    long max_rss_kib = 0;      // the peak resident memory of the solver and all it started
    long solver_exit = -1;     // its exit status, 128 and the signal when one ended it
    bool killed = false;       // stopped at its limit and the grace after it
    bool memout = false;       // stopped at its memory limit
    bool within_limit = false; // its wall time within the time limit

    // The decoder's verdict on the answer, or why there is none.
    outcome verdict = outcome::decoder_failed;
    long decoder_exit = -1;
    std::string status;             // the solver's status line, "" when it gave none
    std::string bins_used;          // the packing's bins, "" when there is none
    std::string found_by;           // "pack2opb-decode" when the packing is first fit's
    std::string lower_bound;        // "" when none is known
    std::string first_fit_bins;     // "" when first fit found no packing
    bool optimal_by_bound = false;  // the packing's bins meet the lower bound
    bool no_packing_exists = false; // the decoder proves it
    std::string message;            // the translator's refusal, the decoder's error or why
                                    // the answer is malformed
};

std::string record_text(const run_record& r);

// A value as a record's line holds it, and back.
std::string record_escaped(const std::string& value);
std::string record_unescaped(const std::string& value);

// The record in text; false when it is not one, or not whole.
bool parse_record(const std::string& text, run_record& r);
