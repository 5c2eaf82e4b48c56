// The processes a run started, all descendants of the worker (a child
// subreaper, so that orphans stay below it): their memory sampled from
// /proc, their CPU time and peak from the children reaped, and their end.
#pragma once

#include <sys/types.h>
#include <vector>

// A process as /proc/PID/stat gives it.
struct proc_entry {
    pid_t pid = 0, parent = 0, group = 0, session = 0;
    char state = '?'; // 'Z' for a zombie
    long rss_pages = 0;
};

// Every process of the system; empty where there is no /proc.
std::vector<proc_entry> all_processes();

// How the peak memory of a run's tree is taken, for its record: "sampled",
// the sum of the resident memory of every process below the worker, read
// from /proc every sample_interval_s (the largest single process's own
// peak, from wait4, where that is more).
const char* memory_measure_method();

// How often the tree is sampled while a run goes on.
constexpr double sample_interval_s = 0.05;

// What one look at /proc leaves for the next: the processes outside the
// tree, which cannot come into it (orphans go to the nearest subreaper
// above them), so that their files are not read again. A pid that went and
// came back between two looks would need the system's every pid used in
// between.
struct tree_scan {
    std::vector<pid_t> outside; // sorted
};

// The processes below this one now, and their resident memory together.
struct tree_sample {
    long processes = 0;
    long rss_kib = 0;
};
tree_sample sample_tree(tree_scan& scan);

// Sends the signal to every process below this one but those of the group
// signalled_group (0 for none), which has had it already: a process gets
// TERM once, as a second TERM may mean "now" to it. Returns how many got it.
long signal_tree(tree_scan& scan, int signal, pid_t signalled_group);

// What the children reaped so far used, and how the watched one ended.
struct reaped {
    double cpu_s = 0;     // user and system time, with what each reaped itself
    long max_rss_kib = 0; // the largest single process's peak
    bool main_ended = false;
    int main_exit = -1;     // its exit status, or 128 and the signal that ended it
    bool none_left = false; // no child is left to wait for
};

// Reaps every child that has ended, without waiting, into r; main is the
// child whose end is watched.
void reap_children(pid_t main, reaped& r);

// Kills every process below this one and reaps them, until none is left
// or settle_s have passed; returns how many are left.
long end_tree(tree_scan& scan, reaped& r, double settle_s);
