// The worker's stop signals, the wake-up that the wait for a child sleeps
// on, and the child subreaper that brings a run's orphans to the worker.
#pragma once

// Makes this process a child subreaper (on Linux: orphans of its children
// come to it, to be measured, ended and reaped), and sets the handlers of
// INT, TERM and HUP, which note the signal, and of CHLD; both wake
// wait_for_wake at once.
void watch_stop_signals();

// The signal that asked the process to stop, or 0.
int stop_signal_seen();

// Sleeps until a child ends, a stop signal comes, or seconds have passed.
void wait_for_wake(double seconds);

// Opens path (with open's flags) and takes its flock as how says, waiting
// for it through any signal but a stop; the descriptor, or -1 when it
// cannot be opened or had (LOCK_NB) or a stop signal comes first.
int open_locked(const char* path, int flags, int how);
