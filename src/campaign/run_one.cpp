#include "campaign/run_one.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "campaign/decoder_verdict.hpp"
#include "campaign/files.hpp"
#include "campaign/record.hpp"

namespace {

volatile std::sig_atomic_t stop_signal = 0;
// A byte comes down it when a child ends or a stop signal comes, which
// wakes the wait for either at once.
int wake_pipe[2] = {-1, -1};

void wake() {
    const int saved = errno;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], "", 1);
    errno = saved;
}

void note_stop(int signal) {
    stop_signal = signal;
    wake();
}

void note_child(int) {
    wake();
}

// Waits for a wake-up, or seconds at most.
void wait_for_wake(double seconds) {
    if (wake_pipe[0] < 0) {
        const struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        return;
    }
    struct pollfd p = {wake_pipe[0], POLLIN, 0};
    const int ms = static_cast<int>(std::min(seconds, 1.0) * 1000) + 1;
    if (poll(&p, 1, ms) > 0) {
        char drained[64];
        while (read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
    }
}

// What became of a program run as a child.
struct child_end {
    bool started = false;
    int exit = -1;        // its exit status, or 128 and the signal that ended it
    bool stopped = false; // TERM was sent at its limit
    double wall_s = 0;
    long max_rss_kib = 0;
    bool interrupted = false; // a stop signal came first
};

// Whether a command line is one simple command, which the shell can
// replace itself with: no operator, no expansion, no leading assignment.
bool is_simple_command(const std::string& command) {
    if (command.find_first_of(";&|()<>`$\n*?[~#") != std::string::npos) return false;
    const std::size_t first = command.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::size_t word_end = command.find_first_of(" \t", first);
    return command.substr(first, word_end - first).find('=') == std::string::npos;
}

// A program run by the shell in a process group of its own, its standard
// input from in, output to out and errors to err (paths). A simple command
// replaces the shell, so that its exit status and memory are the program's
// own. With term_after above 0, TERM goes to the group at term_after
// seconds and KILL 5 seconds later; then the run lasts until the whole
// group has ended, since a program may still be writing its best answer
// after the shell above it has gone. Whatever is left of the group when
// the program ends by itself is killed.
child_end run_child(const std::string& command, const std::string& in, const std::string& out,
                    const std::string& err, double term_after) {
    child_end end;
    const std::string line = is_simple_command(command) ? "exec " + command : command;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return end;
    if (pid == 0) {
        setpgid(0, 0);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        const int fd_in = open(in.c_str(), O_RDONLY);
        const int fd_out = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fd_err = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd_in < 0 || fd_out < 0 || fd_err < 0) _exit(126);
        dup2(fd_in, 0);
        dup2(fd_out, 1);
        dup2(fd_err, 2);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(pid, pid); // as the child does, whichever comes first
    end.started = true;
    bool ended = false, termed = false, killed = false;
    double killed_at = 0;
    for (;;) {
        // The program, and the processes of its group left to this one
        // (which reaps orphans where the system lets it), as they end.
        int status = 0;
        struct rusage usage;
        pid_t got;
        while ((got = wait4(-1, &status, WNOHANG, &usage)) > 0) {
#ifdef __APPLE__
            end.max_rss_kib = std::max<long>(end.max_rss_kib, usage.ru_maxrss / 1024); // bytes
#else
            end.max_rss_kib = std::max<long>(end.max_rss_kib, usage.ru_maxrss);
#endif
            if (got != pid) continue;
            ended = true;
            end.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (ended && (!termed || kill(-pid, 0) != 0 || (killed && now > killed_at + 1))) {
            end.wall_s = now;
            break;
        }
        if (got < 0 && errno == ECHILD && !ended) break; // lost: nothing to wait for
        if (stop_signal != 0 && !end.interrupted) {
            // The run is dropped, and whoever sent the signal may not wait
            // long for this process: nothing of the program is left.
            end.interrupted = true;
            kill(-pid, SIGKILL);
            termed = killed = true;
            killed_at = now;
        }
        if (term_after > 0 && !termed && now >= term_after) {
            kill(-pid, SIGTERM);
            termed = true;
            end.stopped = true;
        }
        if (termed && !killed && now >= term_after + 5) {
            kill(-pid, SIGKILL);
            killed = true;
            killed_at = now;
        }
        // Until a child ends, a signal comes, or the next deadline.
        double next = 1;
        if (term_after > 0 && !termed) next = term_after - now;
        if (termed && !killed) next = term_after + 5 - now;
        if (ended) next = 0.01; // the group is polled as it winds down
        wait_for_wake(std::max(next, 0.0));
    }
    kill(-pid, SIGKILL); // whatever the program left running
    return end;
}

// Translates the instance into model, its messages into err_path (then
// removed); false with the translator's last message in error when it
// refuses the instance.
bool translate(const std::string& instance_file, const std::string& model,
               const std::string& err_path, std::string& error, bool& interrupted) {
    const child_end end = run_child("bin/pack2opb", instance_file, model, err_path, 0);
    interrupted = end.interrupted;
    std::string err;
    read_whole(err_path, err);
    unlink(err_path.c_str());
    if (end.exit == 0) return true;
    unlink(model.c_str());
    error = last_line(err);
    if (error.empty()) error = "pack2opb ended with status " + std::to_string(end.exit);
    return false;
}

// The instance's model: translated by the first of the runs that share it,
// under a lock, and then read by all; or translated into the run's folder.
// Returns the model's path, or "" with the translator's message in error.
std::string model_of(const run_request& q, const std::string& folder, std::string& error,
                     bool& interrupted) {
    if (q.shared_runs == 0) {
        const std::string model = folder + "/model.opb";
        return translate(q.instance_file, model, folder + "/translate.err", error, interrupted)
                   ? model
                   : "";
    }
    const std::string shared = "models/" + q.instance;
    make_dirs(shared + "/done");
    const std::string model = shared + "/model.opb", failed = shared + "/error";
    const int lock = open((shared + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (lock >= 0 && flock(lock, LOCK_EX) != 0 && errno == EINTR && stop_signal == 0) {
    }
    std::string path;
    if (is_file(model)) {
        path = model;
    } else if (read_whole(failed, error)) {
        // Refused already, when the run that came first translated it.
    } else if (translate(q.instance_file, model + ".part", shared + "/translate.err", error,
                         interrupted)) {
        if (rename((model + ".part").c_str(), model.c_str()) == 0)
            path = model;
        else
            error = std::string("cannot keep the model: ") + std::strerror(errno);
    } else if (!interrupted) {
        write_atomically(failed, error); // the other runs read it instead
    }
    if (lock >= 0) close(lock);
    return path;
}

// The run is over for the model it shares: the last run of the instance to
// end removes the model.
void done_with_model(const run_request& q) {
    const std::string shared = "models/" + q.instance;
    write_atomically(shared + "/done/" + q.s.name, "");
    if (static_cast<long>(names_in(shared + "/done").size()) >= q.shared_runs)
        unlink((shared + "/model.opb").c_str());
}

std::string seconds_text(double s) {
    const long long ms = static_cast<long long>(s * 1000 + 0.5);
    std::string frac = std::to_string(ms % 1000);
    return std::to_string(ms / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

} // namespace

std::string run_folder(const std::string& solver, const std::string& instance) {
    return "runs/" + solver + "/" + instance;
}

long grace_seconds(long limit) {
    return limit / 10 > 5 ? limit / 10 : 5;
}

void watch_stop_signals() {
#ifdef __linux__
    // Orphans of a solver's group come to this process, which reaps them
    // and reads their memory.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction a;
    std::memset(&a, 0, sizeof a);
    a.sa_handler = note_stop;
    sigemptyset(&a.sa_mask);
    sigaction(SIGINT, &a, nullptr);
    sigaction(SIGTERM, &a, nullptr);
    sigaction(SIGHUP, &a, nullptr);
    a.sa_handler = note_child;
    a.sa_flags = SA_NOCLDSTOP | SA_RESTART;
    sigaction(SIGCHLD, &a, nullptr);
}

int stop_signal_seen() {
    return stop_signal;
}

int run_one(const run_request& q) {
    const std::string folder = run_folder(q.s.name, q.instance);
    const std::string record_path = folder + "/run";
    if (!make_dirs(folder)) {
        const std::string m =
            "pack2opb-campaign: cannot make " + folder + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, m.data(), m.size());
        return 2;
    }
    // What an earlier run left is not this run's.
    for (const char* name : {"run", "answer", "solver.err", "decode.json", "decode.err"})
        unlink((folder + "/" + name).c_str());

    run_record rec;
    rec.instance = q.instance;
    rec.instance_file = q.instance_file;
    rec.solver = q.s.name;
    rec.command = q.s.command;
    rec.time_limit_s = q.limit;
    bool interrupted = false;
    std::string error;
    const std::string model = model_of(q, folder, error, interrupted);
    if (interrupted || stop_signal != 0) return 130;
    if (model.empty()) {
        rec.verdict = outcome::bad_instance;
        rec.message = error;
        // Every run has the same files, which another machine sends back.
        for (const char* name : {"answer", "solver.err", "decode.json", "decode.err"})
            write_atomically(folder + "/" + name, "");
    } else {
        const child_end end = run_child(command_for(q.s, model, q.limit), "/dev/null",
                                        folder + "/answer", folder + "/solver.err",
                                        static_cast<double>(q.limit + grace_seconds(q.limit)));
        if (q.shared_runs == 0) unlink(model.c_str());
        if (end.interrupted || stop_signal != 0) return 130;
        rec.wall_s = seconds_text(end.wall_s);
        rec.max_rss_kib = end.max_rss_kib;
        rec.solver_exit = end.exit;
        rec.killed = end.stopped;
        rec.within_limit = end.wall_s <= static_cast<double>(q.limit);
        const child_end decoded =
            run_child("bin/pack2opb-decode --json " + shell_quoted(q.instance_file) + " " +
                          shell_quoted(folder + "/answer"),
                      "/dev/null", folder + "/decode.json", folder + "/decode.err", 0);
        if (decoded.interrupted || stop_signal != 0) return 130;
        rec.decoder_exit = decoded.exit;
        std::string json, errors;
        read_whole(folder + "/decode.json", json);
        read_whole(folder + "/decode.err", errors);
        take_verdict(json, errors, rec);
    }
    if (q.shared_runs > 0) done_with_model(q);
    if (!write_atomically(record_path, record_text(rec))) {
        const std::string m =
            "pack2opb-campaign: cannot write " + record_path + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, m.data(), m.size());
        return 2;
    }
    return 0;
}
