// The processes below the worker: found, sampled, signalled, reaped and
// ended, from /proc and wait4.
#include "campaign/process_tree.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// /proc/PID/stat holds 52 fields or so, the name at most 64 bytes: all of
// it fits.
constexpr std::size_t stat_bytes = 1024;
// The fields after the name that hold the parent, the process group, the
// session and the resident pages: fields 4, 5, 6 and 24 of proc(5),
// counted from the state, field 3.
constexpr int parent_field = 1, group_field = 2, session_field = 3, rss_field = 21;
// Between the rounds of ending a tree.
constexpr long end_round_pause_ns = 5 * 1000 * 1000;

bool read_entry(const char* name, proc_entry& e) {
    char path[64] = "/proc/";
    std::size_t n = 6;
    for (const char* c = name; *c && n + 6 < sizeof path; ++c) path[n++] = *c;
    for (const char* c = "/stat"; *c; ++c) path[n++] = *c;
    path[n] = '\0';
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[stat_bytes];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return false;
    text[got] = '\0';
    // The name is in parentheses and may hold any byte: the fields start
    // after the last ')'.
    const char* p = text + got;
    while (p > text && *p != ')') --p;
    if (*p != ')') return false;
    ++p;
    long values[rss_field + 1] = {};
    for (int k = 0; k <= rss_field; ++k) {
        while (*p == ' ') ++p;
        if (*p == '\0') return false;
        char* end = nullptr;
        values[k] = k == 0 ? 0 : std::strtol(p, &end, 10);
        if (k == 0) {
            e.state = *p++; // a letter
        } else {
            p = end;
        }
    }
    e.pid = static_cast<pid_t>(std::atol(name));
    e.parent = static_cast<pid_t>(values[parent_field]);
    e.group = static_cast<pid_t>(values[group_field]);
    e.session = static_cast<pid_t>(values[session_field]);
    e.rss_pages = values[rss_field];
    return true;
}

// Every process below this one; the others are noted in the scan.
std::vector<proc_entry> tree_below_self(tree_scan& scan) {
    std::vector<proc_entry> all;
    std::vector<pid_t> outside;
    DIR* d = opendir("/proc");
    if (!d) return all;
    while (const struct dirent* de = readdir(d)) {
        if (de->d_name[0] < '0' || de->d_name[0] > '9') continue;
        const pid_t pid = static_cast<pid_t>(std::atol(de->d_name));
        if (std::binary_search(scan.outside.begin(), scan.outside.end(), pid)) {
            outside.push_back(pid);
            continue;
        }
        proc_entry e;
        if (read_entry(de->d_name, e)) all.push_back(e);
    }
    closedir(d);
    std::vector<proc_entry> below;
    std::vector<pid_t> frontier = {getpid()};
    while (!frontier.empty()) {
        const pid_t parent = frontier.back();
        frontier.pop_back();
        for (const proc_entry& e : all) {
            if (e.parent != parent) continue;
            below.push_back(e);
            frontier.push_back(e.pid);
        }
    }
    for (const proc_entry& e : all) {
        bool in_tree = false;
        for (const proc_entry& b : below) in_tree = in_tree || b.pid == e.pid;
        if (!in_tree) outside.push_back(e.pid);
    }
    std::sort(outside.begin(), outside.end());
    scan.outside.swap(outside);
    return below;
}

double seconds_of(const struct timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

std::vector<proc_entry> all_processes() {
    std::vector<proc_entry> all;
    DIR* d = opendir("/proc");
    if (!d) return all;
    while (const struct dirent* de = readdir(d)) {
        proc_entry e;
        if (de->d_name[0] >= '0' && de->d_name[0] <= '9' && read_entry(de->d_name, e))
            all.push_back(e);
    }
    closedir(d);
    return all;
}

const char* memory_measure_method() {
    return "sampled";
}

tree_sample sample_tree(tree_scan& scan) {
    static const long page_kib = sysconf(_SC_PAGESIZE) / 1024;
    tree_sample s;
    for (const proc_entry& e : tree_below_self(scan)) {
        ++s.processes;
        s.rss_kib += e.rss_pages * page_kib;
    }
    return s;
}

long signal_tree(tree_scan& scan, int signal, pid_t signalled_group) {
    long sent = 0;
    for (const proc_entry& e : tree_below_self(scan))
        if (e.group != signalled_group) sent += kill(e.pid, signal) == 0;
    return sent;
}

void reap_children(pid_t main, reaped& r) {
    int status = 0;
    struct rusage usage;
    pid_t got;
    while ((got = wait4(-1, &status, WNOHANG, &usage)) > 0) {
        r.cpu_s += seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
#ifdef __APPLE__
        r.max_rss_kib = std::max<long>(r.max_rss_kib, usage.ru_maxrss / 1024); // bytes
#else
        r.max_rss_kib = std::max<long>(r.max_rss_kib, usage.ru_maxrss);
#endif
        if (got != main) continue;
        r.main_ended = true;
        r.main_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    r.none_left = got < 0 && errno == ECHILD;
}

long end_tree(tree_scan& scan, reaped& r, double settle_s) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        reap_children(-1, r);
        const long left = signal_tree(scan, SIGKILL, 0);
        if (left == 0) return 0;
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (spent > settle_s) return left;
        const struct timespec pause = {0, end_round_pause_ns};
        nanosleep(&pause, nullptr);
    }
}
