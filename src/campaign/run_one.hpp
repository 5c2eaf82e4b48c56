// One run of a campaign: a solver on an instance's model, within its limits,
// measured, and its answer decoded. It runs in the campaign's folder, or in
// the copy of it that another machine holds, with the programs in bin/ and
// the instance in instances/; its results go to runs/SOLVER/INSTANCE/, the
// facts of the machine it ran on among them.
#pragma once

#include <string>

#include "campaign/solvers.hpp"
#include "campaign/stop_signals.hpp" // which the worker and the driver watch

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

// Does the run and writes its record, runs/SOLVER/INSTANCE/run, last, whole:
// a run without it is not complete. Every process the run started has
// ended by then. Returns campaign_exit's codes: done when the record is
// written; interrupted when a signal stopped the run first (nothing of it
// is kept); harness_fault, with a line on standard error and no record,
// when the run's model, solver or files could not be reached or made.
// Two workers of one run take their turns.
int run_one(const run_request& request);
