// One job of a campaign, described once: the columns of jobs.tsv, in one
// table, from which the line of a run, GNU parallel's {N} placeholders, the
// paths it brings back from another machine and the worker's arguments are
// all made, and from which the worker reads its run back.
#pragma once

#include <string>
#include <vector>

#include "campaign/run_one.hpp"

// The columns, in their order in jobs.tsv: column c is GNU parallel's
// {c + 1}.
enum class job_column {
    instance_file, // the instance's copy, instances/BASE
    instance,      // its name
    solver,        // the solver's name
    command,       // its command line, {model} and {limit} in it
    limit_s,       // the time limit
    shared_runs,   // how many runs share the instance's model (0: none)
    memory_mib,    // the memory limit (0: none)
};

// GNU parallel's placeholder of the column: "{3}" for the solver's name.
std::string placeholder(job_column c);

// The run's line of jobs.tsv, its line end included.
std::string job_line(const run_request& q);

// What GNU parallel runs for each line: the worker and its arguments,
// "--run" and a placeholder for each column.
std::vector<std::string> worker_command(const std::string& program);

// The folder of a run's results on another machine, which GNU parallel
// brings back whole, with placeholders: runs/{3}/{2}.
std::string returned_folder();

// The run that the worker's arguments (those after "--run") describe;
// false with the reason in error.
bool parse_job(const std::vector<std::string>& args, run_request& q, std::string& error);
