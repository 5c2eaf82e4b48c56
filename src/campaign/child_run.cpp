// Runs a program under a run's limits and measures everything it started.
#include "campaign/child_run.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "campaign/process_tree.hpp"
#include "campaign/stop_signals.hpp"

namespace {

// How long the tree may take to go after KILL before the run gives up on
// what is left (a process in the kernel's uninterruptible sleep).
constexpr double kill_settle_s = 1;
constexpr long kib_per_mib = 1024;

struct opened_files {
    int in = -1, out = -1, err = -1;
};

void close_files(opened_files& f) {
    for (int fd : {f.in, f.out, f.err})
        if (fd >= 0) close(fd);
}

bool open_files(const child_files& files, opened_files& f, std::string& error) {
    f.in = open(files.in.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.in < 0) {
        error = "cannot read " + files.in + ": " + std::strerror(errno);
        return false;
    }
    for (const std::string* path : {&files.out, &files.err}) {
        int& fd = path == &files.out ? f.out : f.err;
        fd = open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = "cannot make " + *path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

pid_t start_child(const std::string& command, const opened_files& f) {
    const std::string line = is_simple_command(command) ? "exec " + command : command;
    const pid_t pid = fork();
    if (pid != 0) {
        if (pid > 0) setpgid(pid, pid); // as the child does, whichever comes first
        return pid;
    }
    setpgid(0, 0);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGCHLD, SIG_DFL);
    dup2(f.in, 0);
    dup2(f.out, 1);
    dup2(f.err, 2);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// Signals the program's group, and every other process below this one: a
// process that left the group, or the session, is still below.
void signal_run(tree_scan& scan, pid_t group, int signal) {
    kill(-group, signal);
    signal_tree(scan, signal, group);
}

} // namespace

bool is_simple_command(const std::string& command) {
    if (command.find_first_of(";&|()<>`$\n*?[~#") != std::string::npos) return false;
    const std::size_t first = command.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::size_t word_end = command.find_first_of(" \t", first);
    return command.substr(first, word_end - first).find('=') == std::string::npos;
}

child_end run_child(const std::string& command, const child_files& files,
                    const run_limits& limits) {
    child_end end;
    opened_files f;
    if (!open_files(files, f, end.error)) {
        close_files(f);
        return end;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = start_child(command, f);
    close_files(f);
    if (pid < 0) {
        end.error = std::string("cannot start a process: ") + std::strerror(errno);
        return end;
    }
    end.started = true;
    const double term_at = limits.time_s > 0 ? limits.time_s + limits.grace_s : 0;
    const double kill_at = term_at + limits.kill_delay_s;
    const long memory_kib = limits.memory_mib * kib_per_mib;
    reaped r;
    tree_scan scan;
    double killed_at = 0, sampled_at = -sample_interval_s;
    long peak_kib = 0;
    for (;;) {
        reap_children(pid, r);
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tree_sample s;
        const bool stopping = end.termed || end.killed;
        if (now - sampled_at >= sample_interval_s || (r.main_ended && stopping)) {
            s = sample_tree(scan);
            sampled_at = now;
            peak_kib = std::max(peak_kib, s.rss_kib);
        }
        // Ended by itself, or after TERM with all it started, or KILL has
        // had its time.
        if (r.main_ended &&
            (!stopping || s.processes == 0 || (end.killed && now > killed_at + kill_settle_s))) {
            end.wall_s = now;
            break;
        }
        if (r.none_left && !r.main_ended) break; // lost: nothing to wait for
        const bool over_memory = memory_kib > 0 && s.rss_kib > memory_kib;
        if (!end.killed &&
            (stop_signal_seen() != 0 || over_memory || (end.termed && now >= kill_at))) {
            // A stop signal drops the run, and whoever sent it may not wait
            // long for this process: nothing of the program is left.
            end.interrupted = stop_signal_seen() != 0;
            end.memout = over_memory;
            signal_run(scan, pid, SIGKILL);
            end.killed = true;
            killed_at = now;
        }
        if (term_at > 0 && !end.termed && !end.killed && now >= term_at) {
            signal_run(scan, pid, SIGTERM);
            end.termed = true;
        }
        // Until a child ends, a signal comes, the next deadline or sample.
        double next = sample_interval_s;
        if (term_at > 0 && !end.termed) next = std::min(next, term_at - now);
        if (end.termed && !end.killed) next = std::min(next, kill_at - now);
        wait_for_wake(next);
    }
    end.left_running = end_tree(scan, r, kill_settle_s);
    end.exit = r.main_exit;
    end.cpu_s = r.cpu_s;
    end.max_rss_kib = std::max(peak_kib, r.max_rss_kib);
    return end;
}
