// The campaign's exit statuses, and those of its worker, which GNU parallel
// reads: one name each.
#pragma once

enum class campaign_exit {
    done = 0,        // every run has its result, whatever its outcome
    runs_failed = 1, // a run left no result
    usage = 2,       // bad usage or input, before any run
    // The worker's: the run failed for the harness (its model or its solver
    // could not be reached), left no record, and may be tried again.
    harness_fault = 3,
    interrupted = 130, // a signal stopped it
};

constexpr int code(campaign_exit e) {
    return static_cast<int>(e);
}
