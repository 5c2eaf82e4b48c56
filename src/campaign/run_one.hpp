// One run of a campaign: a solver on an instance's model, within its limit,
// measured, and its answer decoded. It runs in the campaign's folder, or in
// the copy of it that another machine holds, with the programs in bin/ and
// the instance in instances/; its results go to runs/SOLVER/INSTANCE/.
#pragma once

#include <string>

#include "campaign/solvers.hpp"

struct run_request {
    std::string instance_file; // its copy in the campaign: instances/NAME.txt
    std::string instance;      // the instance's name: NAME
    solver s;
    long limit = 0; // seconds
    // How many runs of this campaign share the instance's model in models/,
    // which the last of them to end removes; 0 when the run translates the
    // instance for itself, as on another machine.
    long shared_runs = 0;
    long memory_limit_mib = 0; // the whole tree's, 0 for none
};

// The folder of a run's results, relative to the campaign's folder.
std::string run_folder(const std::string& solver, const std::string& instance);

// The seconds that a run may go on past its limit before it is stopped:
// a tenth of the limit, at least 5.
long grace_seconds(long limit);

// Does the run and writes its record, runs/SOLVER/INSTANCE/run, last, whole:
// a run without it is not complete. Returns 0 when the record is written,
// 130 when a signal stopped the run first (nothing of it is kept), 2 when a
// file of it cannot be written (with a message on standard error).
int run_one(const run_request& request);

// Set by the signal handlers while a run goes on: the signal that asked the
// process to stop, or 0.
void watch_stop_signals();
int stop_signal_seen();
