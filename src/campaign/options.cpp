// Parses the campaign's command line into its options, and writes its usage.
#include "campaign/options.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "campaign/limits.hpp"

namespace {

// A limit's seconds as --help writes them: whole when they are.
std::string seconds_text(double s) {
    const long whole = static_cast<long>(s);
    return static_cast<double>(whole) == s ? std::to_string(whole) : std::to_string(s);
}

// The options that take a value.
bool takes_value(const std::string& a) {
    for (const char* o : {"-j", "-t", "-m", "-o", "-s", "--sshloginfile", "--task"})
        if (a == o) return true;
    return false;
}

// Stores the value of option a; false with the reason in error.
bool take_value(const std::string& a, const std::string& v, options& opt, std::string& error) {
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
        return true;
    }
    if (a == "-o") {
        if (v.empty()) {
            error = "option -o needs a folder";
            return false;
        }
        opt.dir = v;
        return true;
    }
    if (a == "--sshloginfile") {
        opt.sshloginfile = v;
        return true;
    }
    long n = 0;
    if (!positive(v, n)) {
        error = "option " + a + " needs a whole number above 0, not '" + v + "'";
        return false;
    }
    (a == "-j" ? opt.jobs : a == "-t" ? opt.limit : a == "-m" ? opt.memory_mib : opt.task) = n;
    return true;
}

} // namespace

bool positive(const std::string& text, long& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && value > 0 && value <= INT_MAX;
}

bool parse_arguments(int argc, char** argv, options& opt, std::string& error) {
    bool options_end = false;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            opt.instances.push_back(a);
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--help" || a == "--version") {
            (a == "--help" ? opt.asked_help : opt.asked_version) = true;
        } else if (a == "--resume" || a == "--count" || a == "--plot-log") {
            (a == "--resume" ? opt.resume : a == "--count" ? opt.count : opt.plot_log) = true;
        } else if (takes_value(a)) {
            if (k + 1 == argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            if (!take_value(a, argv[++k], opt, error)) return false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (opt.asked_help || opt.asked_version) return true;
    if (opt.solvers.empty()) {
        error = "no solver given: use -s clasp, -s sat4j or -s NAME=COMMAND";
        return false;
    }
    if (opt.instances.empty()) {
        error = "no instance given";
        return false;
    }
    if (opt.count && opt.task > 0) {
        error = "--count and --task do not go together";
        return false;
    }
    return true;
}

std::string help_text() {
    const std::string grace = "a tenth later (at least " + seconds_text(min_grace_s) + " s)";
    const std::string kill = seconds_text(kill_delay_s);
    static_assert(grace_share == 0.1, "the usage text calls the grace a tenth of the limit");
    return "Usage: pack2opb-campaign [-j N] [-t SECONDS] [-m MIB] [-o DIR] [--sshloginfile FILE]\n"
           "                         [--resume | --task K | --count] [--plot-log]\n"
           "                         -s SOLVER [-s SOLVER]... INSTANCE...\n"
           "Runs every SOLVER on the model of every INSTANCE, through GNU parallel, each run\n"
           "within the time limit, and decodes its answer with pack2opb-decode. DIR holds\n"
           "runs/SOLVER/INSTANCE/ (the answer, the solver's standard error, the decoder's\n"
           "JSON and the run's record), campaign.json (the machines, the versions and the\n"
           "settings), joblogs/ and, made again from all the runs in DIR at the end,\n"
           "runs.csv, summary.txt and cactus.svg. One campaign at a time holds DIR.\n"
           "\n"
           "  -s SOLVER            clasp, sat4j, or NAME=COMMAND, a command line with {model}\n"
           "                       and {limit} (seconds) in it\n"
           "  -j N                 runs at once on each machine (default: this machine's cores,\n"
           "                       or each line's count of the sshloginfile)\n"
           "  -t SECONDS           each run's time limit (default 60); a run still going\n"
           "                       " +
           grace + " gets TERM, then KILL " + kill +
           " s on\n"
           "  -m MIB               each run's memory limit, in MiB (default: none)\n"
           "  -o DIR               where the results go (default campaign)\n"
           "  --sshloginfile FILE  run on the machines FILE lists, in GNU parallel's format;\n"
           "                       they need the solvers and rsync, and get the programs\n"
           "                       and the instances from here\n"
           "  --resume             run only what has no complete result in DIR, with the\n"
           "                       settings DIR's campaign had\n"
           "  --task K             run only the K-th run (instance by instance, the solvers\n"
           "                       in turn), here and now, as a task of a job array does\n"
           "  --count              print the number of runs (a job array's size), run none\n"
           "  --plot-log           the cactus plot's time axis in logarithms\n"
           "  --help, --version\n"
           "\n"
           "Exit status:\n"
           "  0    every run has its result, whatever its outcome\n"
           "  1    a run left no result (see joblog.txt)\n"
           "  2    bad usage or input, before any run\n"
           "  130  interrupted\n";
}
