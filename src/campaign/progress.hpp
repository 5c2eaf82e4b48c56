// The campaign's progress, one line rewritten on a terminal: runs done,
// running and left, and an estimate of the time left. Nothing of it goes to
// a file or a pipe.
#pragma once

#include <string>

struct progress_line {
    bool shown = false; // standard error is a terminal
    long total = 0;
    long slots = 1; // runs at once
    double last_shown = -1;
    double started = 0;
};

progress_line start_progress(long total, long slots);

// The line, from the runs that GNU parallel's job log has ended, at most
// once a second.
void show_progress(progress_line& p, const std::string& joblog);

// Clears the line.
void end_progress(progress_line& p);

// "12 of 40 runs done, 3 running, 25 left, about 4 min to go"; before any
// run has ended, no estimate. runtime is the ended runs' seconds summed.
std::string progress_text(long total, long slots, long done, double runtime);
