// pack2opb-campaign: every solver on every instance, through GNU parallel on
// this machine or on the machines of an sshloginfile, each run within its
// time limit, measured and decoded; then a table of the runs, a summary
// and a cactus plot, made from every complete run in the campaign's folder.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "campaign/files.hpp"
#include "campaign/progress.hpp"
#include "campaign/record.hpp"
#include "campaign/remote.hpp"
#include "campaign/run_one.hpp"
#include "campaign/solvers.hpp"
#include "campaign/tables.hpp"
#include "io/cores.hpp"

namespace {

const char help[] =
    "Usage: pack2opb-campaign [-j N] [-t SECONDS] [-o DIR] [--sshloginfile FILE] [--resume]\n"
    "                         -s SOLVER [-s SOLVER]... INSTANCE...\n"
    "Runs every SOLVER on the model of every INSTANCE, through GNU parallel, each run\n"
    "within the time limit, and decodes its answer with pack2opb-decode. DIR holds\n"
    "runs/SOLVER/INSTANCE/ (the answer, the solver's standard error, the decoder's\n"
    "JSON and the run's record), and, made again from all the runs in DIR at the\n"
    "end, runs.csv, summary.txt and cactus.svg.\n"
    "\n"
    "  -s SOLVER            clasp, sat4j, or NAME=COMMAND, a command line with {model}\n"
    "                       and {limit} (seconds) in it\n"
    "  -j N                 runs at once on each machine (default: this machine's cores)\n"
    "  -t SECONDS           each run's time limit (default 60); a run still going a\n"
    "                       tenth later (at least 5 s) gets TERM, then KILL 5 s on\n"
    "  -o DIR               where the results go (default campaign)\n"
    "  --sshloginfile FILE  run on the machines FILE lists, in GNU parallel's format;\n"
    "                       they need the solvers and rsync, and get the programs\n"
    "                       and the instances from here\n"
    "  --resume             run only what has no complete result in DIR\n"
    "  --task K             run only the K-th run (instance by instance, the solvers\n"
    "                       in turn), here and now, as a task of a job array does\n"
    "  --help, --version\n"
    "\n"
    "Exit status:\n"
    "  0    every run has its result, whatever its outcome\n"
    "  1    a run left no result (see joblog.txt)\n"
    "  2    bad usage or input, before any run\n"
    "  130  interrupted\n";

void say(const std::string& text) {
    const std::string line = "pack2opb-campaign: " + text + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

struct options {
    long jobs = 0; // 0: the cores
    long limit = 60;
    std::string dir = "campaign";
    std::string sshloginfile;
    bool resume = false;
    long task = 0; // 0: all of them
    std::vector<solver> solvers;
    std::vector<std::string> instances;
};

bool positive(const std::string& text, long& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && value > 0 && value <= INT_MAX;
}

// Parses the command line; false with the reason in error.
bool parse_arguments(int argc, char** argv, options& opt, bool& asked_help, bool& asked_version,
                     std::string& error) {
    bool options_end = false;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            opt.instances.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
        } else if (a == "--help") {
            asked_help = true;
        } else if (a == "--version") {
            asked_version = true;
        } else if (a == "--resume") {
            opt.resume = true;
        } else if (a == "-j" || a == "-t" || a == "-o" || a == "-s" || a == "--sshloginfile" ||
                   a == "--task") {
            if (k + 1 == argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            const std::string v = argv[++k];
            if (a == "-s") {
                solver s;
                if (!parse_solver(v, s, error)) return false;
                for (const solver& t : opt.solvers) {
                    if (t.name == s.name) {
                        error = "solver '" + s.name + "' is given twice";
                        return false;
                    }
                }
                opt.solvers.push_back(s);
            } else if (a == "-o") {
                if (v.empty()) {
                    error = "option -o needs a folder";
                    return false;
                }
                opt.dir = v;
            } else if (a == "--sshloginfile") {
                opt.sshloginfile = v;
            } else {
                long n = 0;
                if (!positive(v, n)) {
                    error = "option " + a + " needs a whole number above 0, not '" + v + "'";
                    return false;
                }
                (a == "-j" ? opt.jobs : a == "-t" ? opt.limit : opt.task) = n;
            }
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (asked_help || asked_version) return true;
    if (opt.solvers.empty()) {
        error = "no solver given: use -s clasp, -s sat4j or -s NAME=COMMAND";
        return false;
    }
    if (opt.instances.empty()) {
        error = "no instance given";
        return false;
    }
    return true;
}

// The folder of the program being run, to find the other two beside it.
std::string own_folder(const char* argv0) {
    char path[PATH_MAX];
#ifdef __linux__
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = '\0';
        const std::string p = path;
        return p.substr(0, p.find_last_of('/'));
    }
#endif
    std::string p = find_program(argv0);
    if (p.empty()) return ".";
    if (realpath(p.c_str(), path)) p = path;
    return p.substr(0, p.find_last_of('/'));
}

// Whether GNU parallel, not another program of that name, is in PATH.
bool gnu_parallel_installed() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        execlp("parallel", "parallel", "--version", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, got);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out.find("GNU parallel") != std::string::npos;
}

// One run of the campaign.
struct job {
    std::string instance_file, instance;
    const solver* s;
    long shared_runs;
};

// Whether the run has a complete result in the campaign's folder.
bool complete(const std::string& solver_name, const std::string& instance) {
    std::string text;
    run_record rec;
    return read_whole(run_folder(solver_name, instance) + "/run", text) && parse_record(text, rec);
}

void remove_tree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& name : names_in(path)) remove_tree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// Runs the jobs through GNU parallel, with the progress on a terminal;
// returns whether a signal stopped the campaign.
bool run_jobs(const options& opt, const std::vector<job>& jobs, long per_machine,
              const std::string& sshloginfile) {
    std::string list;
    for (const job& j : jobs)
        list += j.instance_file + "\t" + j.instance + "\t" + j.s->name + "\t" + j.s->command +
                "\t" + std::to_string(opt.limit) + "\t" + std::to_string(j.shared_runs) + "\n";
    write_atomically("jobs.tsv", list);
    unlink("joblog.txt");
    std::vector<std::string> args = {
        "parallel", "--colsep",   "\\t",    "-j",   std::to_string(per_machine),
        "--joblog", "joblog.txt", "--halt", "never"};
    if (!sshloginfile.empty())
        for (const std::string& a : remote_arguments(sshloginfile, opt.jobs)) args.push_back(a);
    for (const char* a : {"bin/pack2opb-campaign", "--run", "{1}", "{2}", "{3}", "{4}", "{5}",
                          "{6}", "::::", "jobs.tsv"})
        args.push_back(a);

    const pid_t pid = fork();
    if (pid < 0) {
        say(std::string("cannot start GNU parallel: ") + std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        execvp("parallel", argv.data());
        _exit(127);
    }
    progress_line progress = start_progress(
        static_cast<long>(jobs.size()),
        sshloginfile.empty() ? per_machine : machine_slots(sshloginfile, opt.jobs, per_machine));
    bool forwarded = false;
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR)) break;
        if (stop_signal_seen() != 0 && !forwarded) {
            kill(pid, SIGINT); // as a terminal's Ctrl-C would
            forwarded = true;
        }
        show_progress(progress, "joblog.txt");
        const struct timespec pause = {0, 200 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    end_progress(progress);
    return stop_signal_seen() != 0;
}

int campaign(const options& opt, const char* argv0) {
    // Everything is checked before any run starts.
    struct instance_entry {
        std::string path, base, name;
    };
    std::vector<instance_entry> instances;
    for (const std::string& path : opt.instances) {
        if (!is_file(path) || access(path.c_str(), R_OK) != 0) {
            say("instance " + path + ": " +
                (access(path.c_str(), F_OK) != 0 ? "no such file" : "not a readable file"));
            return 2;
        }
        instance_entry e{path, base_name(path), stem(path)};
        if (e.base.find_first_of("\t\n\r") != std::string::npos) {
            say("instance " + path + ": its name holds a tab or a line end");
            return 2;
        }
        for (const instance_entry& f : instances) {
            if (f.name == e.name) {
                say("instances " + f.path + " and " + path + " have the same name, " + e.name +
                    ": rename one");
                return 2;
            }
        }
        instances.push_back(e);
    }
    if (opt.task > 0 && opt.task > static_cast<long>(instances.size() * opt.solvers.size())) {
        say("--task " + std::to_string(opt.task) + " is past the last run, " +
            std::to_string(instances.size() * opt.solvers.size()));
        return 2;
    }
    if (opt.task == 0 && !gnu_parallel_installed()) {
        say("GNU parallel is not installed (apt-get install parallel): it runs the campaign");
        return 2;
    }
    std::string sshloginfile;
    if (!opt.sshloginfile.empty()) {
        std::string error;
        sshloginfile = checked_login_file(opt.sshloginfile, error);
        if (sshloginfile.empty()) {
            say(error);
            return 2;
        }
    } else {
        for (const solver& s : opt.solvers) {
            const std::string missing = missing_program(s);
            if (!missing.empty()) {
                say(missing);
                return 2;
            }
        }
    }
    const std::string tools = own_folder(argv0);
    for (const char* program : {"pack2opb", "pack2opb-decode"}) {
        if (access((tools + "/" + program).c_str(), X_OK) != 0) {
            say(std::string(program) + " is not beside pack2opb-campaign, in " + tools);
            return 2;
        }
    }
    if (!make_dirs(opt.dir) || !make_dirs(opt.dir + "/instances") || !make_dirs(opt.dir + "/bin")) {
        say("cannot make " + opt.dir + ": " + std::strerror(errno));
        return 2;
    }
    if (!write_atomically(opt.dir + "/.written", "")) {
        say("cannot write in " + opt.dir + ": " + std::strerror(errno));
        return 2;
    }
    unlink((opt.dir + "/.written").c_str());

    // The programs and the instances go into the folder, which the runs
    // read them from, here or on another machine.
    for (const char* program : {"pack2opb", "pack2opb-decode", "pack2opb-campaign"}) {
        if (!copy_atomically(tools + "/" + program, opt.dir + "/bin/" + program)) {
            say(std::string("cannot copy ") + program + " into " + opt.dir +
                "/bin: " + std::strerror(errno));
            return 2;
        }
    }
    for (const instance_entry& e : instances) {
        if (!copy_atomically(e.path, opt.dir + "/instances/" + e.base)) {
            say("cannot copy " + e.path + " into " + opt.dir +
                "/instances: " + std::strerror(errno));
            return 2;
        }
    }
    if (chdir(opt.dir.c_str()) != 0) {
        say("cannot enter " + opt.dir + ": " + std::strerror(errno));
        return 2;
    }

    std::vector<job> jobs;
    long k = 0;
    for (const instance_entry& e : instances) {
        for (const solver& s : opt.solvers) {
            ++k;
            if (opt.task > 0 && k != opt.task) continue;
            if (opt.resume && complete(s.name, e.name)) continue;
            jobs.push_back({"instances/" + e.base, e.name, &s, 0});
        }
    }
    watch_stop_signals();
    if (opt.task > 0) {
        if (jobs.empty()) return 0; // complete already
        const job& j = jobs[0];
        return run_one({j.instance_file, j.instance, *j.s, opt.limit, 0});
    }
    // Here, the runs of an instance share its model, translated once.
    remove_tree("models");
    if (sshloginfile.empty()) {
        for (job& j : jobs)
            for (const job& other : jobs) j.shared_runs += other.instance == j.instance;
    }
    const long per_machine = opt.jobs > 0 ? opt.jobs : usable_cores();
    std::string machines, error;
    if (!sshloginfile.empty() && !jobs.empty()) {
        machines = prepare_machines(sshloginfile, error);
        if (machines.empty()) {
            say(error);
            return 2;
        }
    }
    const bool interrupted = !jobs.empty() && run_jobs(opt, jobs, per_machine, machines);
    if (!machines.empty()) finish_machines(machines);
    remove_tree("models");
    if (!write_tables(error)) {
        say(error);
        return 2;
    }
    if (interrupted) {
        say("interrupted: the runs that ended are kept; --resume runs the rest");
        return 130;
    }
    std::vector<std::string> missing;
    for (const job& j : jobs)
        if (!complete(j.s->name, j.instance)) missing.push_back(run_folder(j.s->name, j.instance));
    if (!missing.empty()) {
        say(std::to_string(missing.size()) + (missing.size() == 1 ? " run" : " runs") +
            " left no result, the first " + missing[0] + ": see " + opt.dir + "/joblog.txt");
        return 1;
    }
    return 0;
}

// The worker's arguments, as the campaign's jobs give them: the instance's
// copy, its name, the solver's name and command, the limit, and how many
// runs share the model.
int worker(int argc, char** argv) {
    long limit = 0, shared = -1;
    if (argc != 8 || !positive(argv[6], limit) ||
        !(std::strcmp(argv[7], "0") == 0 ? (shared = 0, true) : positive(argv[7], shared))) {
        say("--run needs INSTANCE_FILE INSTANCE SOLVER COMMAND LIMIT SHARED_RUNS");
        return 2;
    }
    run_request q{argv[2], argv[3], {argv[4], argv[5]}, limit, shared};
    watch_stop_signals();
    return run_one(q);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--run") == 0) return worker(argc, argv);
    options opt;
    bool asked_help = false, asked_version = false;
    std::string error;
    if (!parse_arguments(argc, argv, opt, asked_help, asked_version, error)) {
        say(error + " (see pack2opb-campaign --help)");
        return 2;
    }
    if (asked_help) {
        (void)!write(STDOUT_FILENO, help, sizeof help - 1);
        return 0;
    }
    if (asked_version) {
        const char version[] = "pack2opb-campaign " PACK2OPB_VERSION "\n";
        (void)!write(STDOUT_FILENO, version, sizeof version - 1);
        return 0;
    }
    return campaign(opt, argv[0]);
}
