// The model a run gives its solver: the instance translated once into
// models/NAME/ for the runs of the campaign that share it, under a lock,
// and removed only once the last of them has ended and none reads it; or
// translated into the run's own folder.
#pragma once

#include <string>
#include <sys/types.h>

#include "campaign/run_one.hpp"

struct model_use {
    std::string path;         // the model, "" when there is none
    std::string error;        // why there is none
    bool refused = false;     // the translator refused the instance: error is its message
    bool interrupted = false; // a stop signal came first
    int reading_lock = -1;    // held shared while the run reads a shared model
    dev_t device = 0;         // the model as the run found it
    ino_t inode = 0;
};

// The run's model, translated if need be (a shared one by the first run
// of its instance to come, the others waiting for it). Without a path and
// not refused, the fault is the harness's: error says what it is.
model_use take_model(const run_request& q, const std::string& run_folder);

// Whether the model is still at its path, the file the run took.
bool model_still_there(const model_use& m);

// The run is over with its model. A run that ended (ended) marks it so in
// models/NAME/done/; the model is removed when as many runs have ended as
// share it and no other run reads it. The run's own model is removed.
void give_back_model(const run_request& q, model_use& m, bool ended);
