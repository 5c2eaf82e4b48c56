// Starts GNU parallel over jobs.tsv, waits for it, and ends its session.
#include "campaign/run_parallel.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "campaign/files.hpp"
#include "campaign/job.hpp"
#include "campaign/limits.hpp"
#include "campaign/progress.hpp"
#include "campaign/remote.hpp"
#include "campaign/say.hpp"
#include "campaign/session_tree.hpp"

namespace {

// How a job is ended when GNU parallel ends: TERM, which the worker
// answers by killing its solver's group at once, then KILL to a worker
// that has not ended in two seconds (GNU parallel's --termseq, in ms).
const char term_sequence[] = "TERM,1000,TERM,1000,KILL,25";

// The exit status of a GNU parallel that could not be started, as the
// shell's for a command it cannot run.
constexpr int not_started = 127;

// How often the campaign looks at GNU parallel and its job log.
constexpr long poll_ns = 200 * 1000 * 1000;

// Forks GNU parallel in a session of its own, TERM to it should this
// process die; its pid (and session), or -1.
pid_t start_parallel(std::vector<std::string> args) {
#ifdef __linux__
    const pid_t parent = getpid();
#endif
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setsid();
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(not_started); // it died before the line above
#endif
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execvp("parallel", argv.data());
    _exit(not_started);
}

} // namespace

std::vector<std::string> parallel_arguments(long per_machine, long jobs,
                                            const std::string& machines,
                                            const std::string& joblog) {
    std::vector<std::string> args = {
        "parallel",   "--colsep", "\\t",    "-j",    std::to_string(per_machine),
        "--joblog",   joblog,     "--halt", "never", "--termseq",
        term_sequence};
    if (!machines.empty())
        for (const std::string& a : remote_arguments(machines, jobs)) args.push_back(a);
    for (const std::string& a : worker_command("bin/pack2opb-campaign")) args.push_back(a);
    args.push_back("::::");
    args.push_back("jobs.tsv");
    return args;
}

bool run_jobs(const options& opt, const std::vector<run_request>& jobs, long per_machine,
              const std::string& machines, const std::string& joblog, folder_lock& lock) {
    std::string list;
    for (const run_request& q : jobs) list += job_line(q);
    write_atomically("jobs.tsv", list);
    // joblog.txt is the last campaign's job log; each keeps its own. One
    // that a campaign before them wrote there itself is kept too.
    struct stat st;
    if (lstat("joblog.txt", &st) == 0 && S_ISREG(st.st_mode))
        rename(
            "joblog.txt",
            ("joblogs/earlier-" + std::to_string(static_cast<long>(st.st_mtime)) + ".txt").c_str());
    unlink("joblog.txt");
    (void)!symlink(joblog.c_str(), "joblog.txt");
    const pid_t pid = start_parallel(parallel_arguments(per_machine, opt.jobs, machines, joblog));
    if (pid < 0) {
        say(std::string("cannot start GNU parallel: ") + std::strerror(errno));
        return false;
    }
    lock.holder.parallel_session = pid;
    update_lock(lock);
    progress_line progress = start_progress(
        static_cast<long>(jobs.size()),
        machines.empty() ? per_machine : machine_slots(machines, opt.jobs, per_machine));
    bool forwarded = false, ended = false;
    while (!ended) {
        // GNU parallel, and the orphans of its session, which come to this
        // process as their subreaper.
        int status = 0;
        pid_t got;
        while ((got = waitpid(-1, &status, WNOHANG)) > 0) ended = ended || got == pid;
        if (ended || (got < 0 && errno == ECHILD)) break;
        if (stop_signal_seen() != 0 && !forwarded) {
            kill(pid, SIGTERM); // GNU parallel ends its jobs as --termseq says
            forwarded = true;
        }
        show_progress(progress, "joblog.txt");
        const struct timespec pause = {0, poll_ns};
        nanosleep(&pause, nullptr);
    }
    end_progress(progress);
    // Whatever GNU parallel left of its session: a worker it lost, a solver.
    if (!end_session(pid, kill_delay_s))
        say("processes of GNU parallel's session " + std::to_string(pid) + " would not end");
    lock.holder.parallel_session = 0;
    update_lock(lock);
    return stop_signal_seen() != 0;
}
