// A program run by the shell as the worker's child, under a run's limits:
// TERM to every process it started at the time limit and the grace, KILL
// the KILL delay later, KILL at once past the memory limit; measured over
// all it started, and none of them left when it returns.
#pragma once

#include <string>

#include "campaign/limits.hpp"

// Where the program's standard input, output and errors go (paths).
struct child_files {
    std::string in, out, err;
};

// What became of it.
struct child_end {
    bool started = false;     // false when its files or the process could not be made
    std::string error;        // why not
    int exit = -1;            // its exit status, or 128 and the signal that ended it
    bool termed = false;      // TERM was sent at its time limit and grace
    bool killed = false;      // KILL was sent, at the KILL delay or the memory limit
    bool memout = false;      // it went past its memory limit
    bool interrupted = false; // a stop signal came first
    double wall_s = 0;        // until it ended, and after TERM all it started
    double cpu_s = 0;         // user and system time of all it started
    long max_rss_kib = 0;     // the peak resident memory of all it started at once
    long left_running = 0;    // processes it started that could not be ended
};

// Whether a command line is one simple command, which the shell can
// replace itself with: no operator, no expansion, no leading assignment.
bool is_simple_command(const std::string& command);

// Runs the command by /bin/sh in a process group of its own (a simple
// command replaces the shell, so that its exit status is the program's
// own). A time limit of 0 is none, as is a memory limit of 0. After TERM
// the run lasts until every process it started has ended or been killed,
// since a program may still be writing its best answer after the shell
// above it has gone; a program that ends by itself has whatever it left
// running killed. This process must be the parent of no other child, and
// the handlers of watch_stop_signals set.
child_end run_child(const std::string& command, const child_files& files, const run_limits& limits);
