// The campaign's runs, each rule where it is made: the limits, the child
// runner's TERM and KILL to every process of a run, the tree's CPU time and
// peak memory, the memory limit, and, through the worker's run_one in a
// scratch campaign folder, the shared model, the harness's faults and what
// the record holds.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "campaign/child_run.hpp"
#include "campaign/exit_status.hpp"
#include "campaign/limits.hpp"
#include "campaign/machine_file.hpp"
#include "campaign/process_tree.hpp"
#include "campaign/record.hpp"
#include "campaign/run_one.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

const std::string solvers_dir = FIXTURE_DIR "/solvers";
constexpr double kib_per_mib = 1024;

double clock_now() {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The file's text, "" while it is not there.
std::string text_of(const std::string& path) {
    return file_exists(path) ? read_file(path) : "";
}

bool process_gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The test's scratch folder, under TMPDIR, removed when the test has passed.
struct scratch {
    scratch_folder folder;
    std::string path;
    explicit scratch(const std::string&) : path(folder.path) {}
    std::string operator/(const std::string& name) const { return folder.file(name); }
};

// A line of the signal logger's log: who, its pid and when.
struct log_line {
    std::string who;
    long pid = 0;
    double at = 0;
};

std::vector<log_line> read_log(const std::string& path) {
    std::vector<log_line> lines;
    std::istringstream in(text_of(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        log_line l;
        fields >> l.who >> l.pid >> l.at; // a line cut short keeps its time 0
        lines.push_back(l);
    }
    return lines;
}

const log_line* find_line(const std::vector<log_line>& lines, const std::string& who) {
    for (const log_line& l : lines)
        if (l.who == who) return &l;
    return nullptr;
}

} // namespace

TEST(run_limits_rule, a_tenth_of_the_limit_at_least_five_seconds_then_kill_five_later) {
    const struct {
        long time_s, memory_mib;
        double grace_s;
    } cases[] = {
        {1, 0, 5}, {10, 0, 5}, {49, 0, 5}, {50, 0, 5}, {60, 100, 6}, {100, 0, 10}, {3600, 0, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time_s);
        const run_limits l = limits_for(c.time_s, c.memory_mib);
        EXPECT_DOUBLE_EQ(l.time_s, static_cast<double>(c.time_s));
        EXPECT_DOUBLE_EQ(l.grace_s, c.grace_s);
        EXPECT_DOUBLE_EQ(l.kill_delay_s, 5);
        EXPECT_EQ(l.memory_mib, c.memory_mib);
    }
}

TEST(child_runner, term_at_the_limit_and_grace_then_kill_reach_every_process_of_the_run) {
    watch_stop_signals();
    const scratch d("term-kill");
    // TERM a step (the KILL delay) early or late falls out of its window,
    // as does KILL.
    const run_limits limits{0.2, 0.6, 0.6, 0};
    const double term_at = limits.time_s + limits.grace_s;
    const double kill_at = term_at + limits.kill_delay_s;
    const double start = clock_now();
    const child_end e = run_child("sh " + solvers_dir + "/signal_logger " + (d / "log"),
                                  {"/dev/null", d / "out", d / "err"}, limits);
    ASSERT_TRUE(e.started) << e.error;
    EXPECT_TRUE(e.termed);
    EXPECT_TRUE(e.killed);
    EXPECT_FALSE(e.memout);
    EXPECT_EQ(e.exit, 128 + SIGKILL); // it carried on past TERM
    EXPECT_EQ(e.left_running, 0);
    const std::vector<log_line> lines = read_log(d / "log");
    for (const char* who : {"main", "detached"}) {
        SCOPED_TRACE(who);
        const log_line* ready = find_line(lines, std::string("ready-") + who);
        const log_line* term = find_line(lines, std::string("term-") + who);
        ASSERT_NE(ready, nullptr) << read_file(d / "log");
        ASSERT_NE(term, nullptr) << read_file(d / "log");
        long terms = 0;
        for (const log_line& l : lines) terms += l.who == term->who;
        EXPECT_EQ(terms, 1) << read_file(d / "log"); // a second TERM may mean "now"
        EXPECT_GE(term->at - start, term_at);
        EXPECT_LT(term->at - start, kill_at);
        EXPECT_TRUE(process_gone(static_cast<pid_t>(ready->pid)));
    }
    // The run lasts until KILL, and not a step past it.
    EXPECT_GE(e.wall_s, kill_at);
    EXPECT_LT(e.wall_s, kill_at + limits.kill_delay_s);
}

TEST(child_runner, a_program_that_ends_by_itself_leaves_nothing_running) {
    watch_stop_signals();
    const scratch d("leftovers");
    // One helper in a session of its own, one orphaned by a double fork;
    // the program ends at once, long before its limit.
    const std::string pids = d / "pids";
    const std::string helper = "sh -c 'echo $$ >> " + pids + "; exec sleep 30'";
    const std::string command = "setsid " + helper + " & (" + helper + " &); until [ $(cat " +
                                pids + " 2>/dev/null | wc -l) -ge 2 ]; do sleep 0.01; done; exit 3";
    const child_end e = run_child(command, {"/dev/null", d / "out", d / "err"}, {20, 5, 5, 0});
    ASSERT_TRUE(e.started) << e.error;
    EXPECT_EQ(e.exit, 3);
    EXPECT_FALSE(e.termed);
    EXPECT_FALSE(e.killed);
    EXPECT_LT(e.wall_s, 10); // not kept for the helpers
    std::istringstream in(read_file(pids));
    long pid = 0;
    int helpers = 0;
    while (in >> pid) {
        ++helpers;
        EXPECT_TRUE(process_gone(static_cast<pid_t>(pid))) << pid;
    }
    EXPECT_EQ(helpers, 2);
}

TEST(child_runner, cpu_time_is_that_of_every_process_the_run_started) {
    watch_stop_signals();
    const scratch d("cpu");
    // Three processes of half a second of CPU each, one an orphan: the sum,
    // whatever the load; not the shell's alone, nor counted twice.
    const child_end e = run_child("sh " + solvers_dir + "/cpu_burners 50 " + (d / "orphan-done"),
                                  {"/dev/null", d / "out", d / "err"}, {0, 0, 0, 0});
    ASSERT_TRUE(e.started) << e.error;
    EXPECT_EQ(e.exit, 0) << read_file(d / "err");
    EXPECT_GE(e.cpu_s, 1.45);
    EXPECT_LT(e.cpu_s, 2.6);
}

TEST(child_runner, peak_memory_is_the_whole_tree_at_once_and_the_limit_stops_it) {
    watch_stop_signals();
    const scratch d("memory");
    const std::string holders = "sh " + solvers_dir + "/memory_holders ";
    const struct {
        std::string command;
        long limit_mib;
        bool memout;
        double least_mib, most_mib; // of the peak
    } cases[] = {
        // Three of 100 MiB at once, and one after another.
        {holders + "3 100 2 together", 0, false, 3 * 100 * 0.95, 3 * 100 * 1.3},
        {holders + "3 100 0.3 in_turn", 0, false, 100 * 0.95, 100 * 1.6},
        // The limit is the tree's: two of 100 MiB go past 150 at once, not
        // one after the other; nor does one of 50.
        {holders + "2 100 3 together", 150, true, 150, 2 * 100 * 1.3},
        {holders + "2 100 0.3 in_turn", 150, false, 100 * 0.95, 150},
        {holders + "1 50 0.3 together", 150, false, 50 * 0.95, 150},
        // Growing without end: stopped soon past the limit.
        {"sh " + solvers_dir + "/memory_eater", 150, true, 150, 150 + 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " within " + std::to_string(c.limit_mib) + " MiB");
        const child_end e =
            run_child(c.command, {"/dev/null", d / "out", d / "err"}, {30, 1, 1, c.limit_mib});
        ASSERT_TRUE(e.started) << e.error;
        EXPECT_EQ(e.memout, c.memout);
        EXPECT_EQ(e.killed, c.memout);
        EXPECT_FALSE(e.termed);
        EXPECT_EQ(e.exit, c.memout ? 128 + SIGKILL : 0) << read_file(d / "err");
        EXPECT_GE(e.max_rss_kib, c.least_mib * kib_per_mib);
        EXPECT_LE(e.max_rss_kib, c.most_mib * kib_per_mib);
        EXPECT_LT(e.wall_s, 20); // not left to the time limit
        EXPECT_EQ(e.left_running, 0);
    }
    EXPECT_STREQ(memory_measure_method(), "sampled");
}

TEST(child_runner, files_it_cannot_open_are_said_and_nothing_runs) {
    watch_stop_signals();
    const scratch d("files");
    const struct {
        child_files files;
        std::string error_start;
    } cases[] = {
        {{d / "no-such-input", d / "out", d / "err"}, "cannot read " + (d / "no-such-input")},
        {{"/dev/null", d / "no-such-folder/out", d / "err"},
         "cannot make " + (d / "no-such-folder/out")},
        {{"/dev/null", d / "out", d / "no-such-folder/err"},
         "cannot make " + (d / "no-such-folder/err")},
    };
    for (const auto& c : cases) {
        const child_end e = run_child("touch " + (d / "ran"), c.files, {0, 0, 0, 0});
        EXPECT_FALSE(e.started);
        EXPECT_EQ(e.error.rfind(c.error_start, 0), 0u) << e.error;
    }
    EXPECT_FALSE(file_exists(d / "ran"));
}

namespace {

// A campaign's folder as the driver makes it: the two programs in bin/ and
// an instance of one bin and one item in instances/.
struct campaign_folder : scratch {
    explicit campaign_folder(const std::string& name) : scratch(name) {
        std::filesystem::create_directories(*this / "bin");
        std::filesystem::create_directories(*this / "instances");
        std::filesystem::create_symlink(PACK2OPB_BIN, *this / "bin/pack2opb");
        std::filesystem::create_symlink(PACK2OPB_DECODE_BIN, *this / "bin/pack2opb-decode");
        write_file(*this / "instances/tiny.txt", "1\nb 10 10\n1\ni 1 1\n");
        write_file(*this / "instances/refused.txt", "1\nb 10 10\n-1\n");
    }
};

run_request request(const std::string& solver_name, const std::string& command, long shared_runs) {
    return {"instances/tiny.txt", "tiny", {solver_name, command}, 5, shared_runs, 0};
}

// A worker in a process of its own, in the campaign's folder, as GNU
// parallel starts it, with the environment given (a name without '=' is
// unset); its errors go to a file.
pid_t start_worker(const campaign_folder& c, const run_request& q,
                   const std::vector<std::string>& environment = {}) {
    const std::string err = c / ("worker-" + q.s.name + ".err");
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0 || chdir(c.path.c_str()) != 0) _exit(99);
    for (const std::string& e : environment) {
        const std::size_t eq = e.find('=');
        if (eq == std::string::npos)
            unsetenv(e.c_str());
        else
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    watch_stop_signals();
    _exit(run_one(q));
}

struct worker_end {
    int status = -1;
    std::string err;
};

worker_end end_of_worker(const campaign_folder& c, const run_request& q, pid_t pid) {
    int status = 0;
    worker_end w;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) w.status = WEXITSTATUS(status);
    w.err = read_file(c / ("worker-" + q.s.name + ".err"));
    return w;
}

worker_end run_worker(const campaign_folder& c, const run_request& q,
                      const std::vector<std::string>& environment = {}) {
    return end_of_worker(c, q, start_worker(c, q, environment));
}

bool record_of_run(const campaign_folder& c, const std::string& solver_name, run_record& r) {
    const std::string path = c / (run_folder(solver_name, "tiny") + "/run");
    return file_exists(path) && parse_record(read_file(path), r);
}

const std::string model_path = "models/tiny/model.opb";

} // namespace

TEST(worker_shared_model, removed_after_the_last_of_its_runs_and_not_before) {
    const campaign_folder c("shared-model");
    const run_request first = request("first", "sh " + solvers_dir + "/silent {model}", 2);
    const run_request second = request("second", "sh " + solvers_dir + "/silent {model}", 2);
    EXPECT_EQ(run_worker(c, first).status, code(campaign_exit::done));
    EXPECT_TRUE(file_exists(c / model_path)); // the second run has yet to read it
    EXPECT_EQ(run_worker(c, second).status, code(campaign_exit::done));
    EXPECT_FALSE(file_exists(c / model_path));
    run_record r;
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(record_of_run(c, name, r));
        EXPECT_EQ(r.solver_exit, 0);
    }
    // A run on its own translates the instance into its folder and removes
    // the model after it.
    const run_request alone = request("alone", "sh " + solvers_dir + "/silent {model}", 0);
    EXPECT_EQ(run_worker(c, alone).status, code(campaign_exit::done));
    EXPECT_TRUE(record_of_run(c, "alone", r));
    EXPECT_FALSE(file_exists(c / (run_folder("alone", "tiny") + "/model.opb")));
}

TEST(worker_shared_model, kept_while_a_run_reads_it_though_the_others_have_ended) {
    // The first run is run again (its earlier end marked) while the second
    // runs: the second, ending with as many marks as the runs, must not
    // remove the model under the first.
    const campaign_folder c("shared-model-reading");
    std::filesystem::create_directories(c / "models/tiny/done");
    write_file(c / "models/tiny/done/first", "");
    const std::string started = c / "first-started";
    const run_request first =
        request("first", "sh " + solvers_dir + "/model_reader {model} " + started + " 2", 2);
    const run_request second = request("second", "sh " + solvers_dir + "/silent {model}", 2);
    const pid_t reader = start_worker(c, first);
    for (int k = 0; k < 2000 && !file_exists(started); ++k) usleep(10 * 1000);
    ASSERT_TRUE(file_exists(started));
    EXPECT_EQ(run_worker(c, second).status, code(campaign_exit::done));
    EXPECT_TRUE(file_exists(c / model_path));
    const worker_end w = end_of_worker(c, first, reader);
    EXPECT_EQ(w.status, code(campaign_exit::done)) << w.err;
    run_record r;
    ASSERT_TRUE(record_of_run(c, "first", r));
    EXPECT_EQ(r.solver_exit, 0);               // 9 when the model went under it
    EXPECT_FALSE(file_exists(c / model_path)); // the last reader removed it
}

TEST(worker_faults, the_harness_s_leave_no_record_and_the_solver_s_are_recorded) {
    const campaign_folder c("faults");
    write_file(c / "not-executable", "#!/bin/sh\necho s UNKNOWN\n");
    chmod((c / "not-executable").c_str(), 0644);
    const struct {
        std::string solver_name, command, instance_file;
        bool harness;
        std::string message_holds; // the worker's, or the record's solver exit
        long solver_exit;
    } cases[] = {
        {"missing", "no-such-solver-here {model}", "instances/tiny.txt", true,
         "the solver could not be run", 0},
        {"not-executable", c / "not-executable" + " {model}", "instances/tiny.txt", true,
         "the solver could not be run", 0},
        {"remover", "sh " + solvers_dir + "/model_remover {model}", "instances/tiny.txt", true,
         "went during the run", 0},
        {"no-instance", "sh " + solvers_dir + "/silent {model}", "instances/gone.txt", true,
         "cannot read the instance instances/gone.txt", 0},
        // The solver's own failures, though one exits as a missing
        // program would.
        {"crasher", "sh " + solvers_dir + "/crasher {model}", "instances/tiny.txt", false, "",
         128 + SIGSEGV},
        {"exits-127", "sh -c 'exit 127' {model}", "instances/tiny.txt", false, "", 127},
        {"silent", "sh " + solvers_dir + "/silent {model}", "instances/tiny.txt", false, "", 0},
    };
    for (const auto& c_ : cases) {
        SCOPED_TRACE(c_.solver_name);
        run_request q = request(c_.solver_name, c_.command, 0);
        q.instance_file = c_.instance_file;
        // A record an earlier run left goes first.
        const std::string folder = c / run_folder(c_.solver_name, "tiny");
        std::filesystem::create_directories(folder);
        write_file(folder + "/run", "stale");
        write_file(folder + "/machine", "stale");
        const worker_end w = run_worker(c, q);
        run_record r;
        machine_facts m;
        if (c_.harness) {
            EXPECT_EQ(w.status, code(campaign_exit::harness_fault));
            EXPECT_FALSE(file_exists(folder + "/run"));
            EXPECT_FALSE(file_exists(folder + "/machine"));
            EXPECT_EQ(
                w.err.rfind("pack2opb-campaign: " + run_folder(c_.solver_name, "tiny") + ": ", 0),
                0u)
                << w.err;
            EXPECT_NE(w.err.find(c_.message_holds), std::string::npos) << w.err;
            EXPECT_EQ(w.err.find('\n'), w.err.size() - 1) << w.err; // one line
        } else {
            EXPECT_EQ(w.status, code(campaign_exit::done)) << w.err;
            ASSERT_TRUE(record_of_run(c, c_.solver_name, r));
            EXPECT_EQ(r.solver_exit, c_.solver_exit);
            EXPECT_EQ(w.err, "");
            EXPECT_TRUE(parse_machine_file(text_of(folder + "/machine"), m));
            EXPECT_EQ(m.host, r.host);
        }
    }
    // An instance the translator refuses is the instance's, recorded.
    run_request q = request("refused", "sh " + solvers_dir + "/silent {model}", 0);
    q.instance_file = "instances/refused.txt";
    EXPECT_EQ(run_worker(c, q).status, code(campaign_exit::done));
    run_record r;
    ASSERT_TRUE(record_of_run(c, "refused", r));
    EXPECT_EQ(r.verdict, outcome::bad_instance);
    EXPECT_EQ(r.wall_s, "");
    // Its machine's facts too, as with every run that has a record.
    machine_facts m;
    EXPECT_TRUE(parse_machine_file(text_of(c / run_folder("refused", "tiny") + "/machine"), m));
    EXPECT_EQ(m.host, r.host);
}

TEST(worker_record, measures_limits_host_and_slurm) {
    const campaign_folder c("record");
    char host[256] = "";
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const struct {
        std::string solver_name, command;
        long memory_limit_mib;
        std::vector<std::string> environment;
        bool within_limit, memout;
        std::string slurm_job, slurm_task;
    } cases[] = {
        {"quick",
         "sh " + solvers_dir + "/silent {model}",
         0,
         {"SLURM_ARRAY_JOB_ID", "SLURM_JOB_ID", "SLURM_ARRAY_TASK_ID"},
         true,
         false,
         "",
         ""},
        // Past the limit of 1 s, before the grace ends it.
        {"slow",
         "sh " + solvers_dir + "/slow_finisher 1.5",
         0,
         {"SLURM_ARRAY_JOB_ID", "SLURM_JOB_ID=77", "SLURM_ARRAY_TASK_ID"},
         false,
         false,
         "77",
         ""},
        {"eater",
         "sh " + solvers_dir + "/memory_eater {model}",
         100,
         {"SLURM_ARRAY_JOB_ID=12", "SLURM_JOB_ID=13", "SLURM_ARRAY_TASK_ID=4"},
         true,
         true,
         "12",
         "4"},
    };
    for (const auto& c_ : cases) {
        SCOPED_TRACE(c_.solver_name);
        run_request q = request(c_.solver_name, c_.command, 0);
        q.limit = 1;
        q.memory_limit_mib = c_.memory_limit_mib;
        const worker_end w = run_worker(c, q, c_.environment);
        EXPECT_EQ(w.status, code(campaign_exit::done)) << w.err;
        run_record r;
        ASSERT_TRUE(record_of_run(c, c_.solver_name, r));
        EXPECT_EQ(r.within_limit, c_.within_limit) << r.wall_s;
        EXPECT_EQ(r.memout, c_.memout);
        EXPECT_FALSE(r.killed); // none reached TERM
        EXPECT_EQ(r.memory_limit_mib, c_.memory_limit_mib);
        EXPECT_EQ(r.host, host);
        EXPECT_EQ(r.slurm_job, c_.slurm_job);
        EXPECT_EQ(r.slurm_task, c_.slurm_task);
        EXPECT_NE(r.cpu_s, "");
        EXPECT_GT(r.max_rss_kib, 0);
    }
}

TEST(worker_turn, two_workers_of_one_run_take_their_turns) {
    // As when a killed campaign's GNU parallel still runs a job that a
    // resumed one runs again: the second's solver starts after the first
    // run has ended, not over it.
    const campaign_folder c("turns");
    const std::string log = c / "solver-log";
    const run_request q = request(
        "twice", "sh -c 'echo start >> " + log + "; sleep 1; echo end >> " + log + "' {model}", 0);
    const pid_t first = start_worker(c, q);
    for (int k = 0; k < 2000 && text_of(log).empty(); ++k) usleep(10 * 1000);
    ASSERT_EQ(read_file(log), "start\n");
    const pid_t second = start_worker(c, q);
    EXPECT_EQ(end_of_worker(c, q, first).status, code(campaign_exit::done));
    EXPECT_EQ(end_of_worker(c, q, second).status, code(campaign_exit::done));
    EXPECT_EQ(read_file(log), "start\nend\nstart\nend\n");
    run_record r;
    EXPECT_TRUE(record_of_run(c, "twice", r));
}

TEST(worker_interrupt, a_stop_signal_ends_every_process_at_once_and_keeps_no_record_nor_mark) {
    const campaign_folder c("interrupt");
    const std::string log = c / "log";
    run_request q =
        request("logger", "sh " + solvers_dir + "/signal_logger " + log + " {model}", 2);
    q.limit = 60;
    const pid_t worker = start_worker(c, q);
    for (int k = 0; k < 2000 && text_of(log).find("ready-main") == std::string::npos; ++k)
        usleep(10 * 1000);
    const std::vector<log_line> lines = read_log(log);
    const log_line* detached = find_line(lines, "ready-detached");
    ASSERT_NE(detached, nullptr) << read_file(log);
    const double start = clock_now();
    kill(worker, SIGTERM);
    EXPECT_EQ(end_of_worker(c, q, worker).status, code(campaign_exit::interrupted));
    EXPECT_LT(clock_now() - start, 10); // not left to the limit, 60 s
    EXPECT_TRUE(process_gone(static_cast<pid_t>(detached->pid)));
    EXPECT_EQ(find_line(read_log(log), "term-detached"), nullptr); // KILL, not TERM
    EXPECT_FALSE(file_exists(c / (run_folder("logger", "tiny") + "/run")));
    // It did not end, for the model it shared: the model stays for the
    // other run and for this one's next attempt, after which it goes.
    EXPECT_FALSE(file_exists(c / "models/tiny/done/logger"));
    const run_request other = request("other", "sh " + solvers_dir + "/silent {model}", 2);
    EXPECT_EQ(run_worker(c, other).status, code(campaign_exit::done));
    EXPECT_TRUE(file_exists(c / model_path));
    const run_request again = request("logger", "sh " + solvers_dir + "/silent {model}", 2);
    EXPECT_EQ(run_worker(c, again).status, code(campaign_exit::done));
    EXPECT_FALSE(file_exists(c / model_path));
}
