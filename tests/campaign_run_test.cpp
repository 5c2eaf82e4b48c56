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
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "campaign/child_run.hpp"
#include "campaign/exit_status.hpp"
#include "campaign/limits.hpp"
#include "campaign/process_tree.hpp"
#include "campaign/record.hpp"
#include "campaign/run_one.hpp"
#include "run_program.hpp"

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

bool process_gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// A folder under TMPDIR, removed when the test has passed.
struct scratch {
    std::string path;
    explicit scratch(const std::string& name) : path(temp_path(name)) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~scratch() {
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A line of the signal logger's log: who, its pid and when.
struct log_line {
    std::string who;
    long pid = 0;
    double at = 0;
};

std::vector<log_line> read_log(const std::string& path) {
    std::vector<log_line> lines;
    std::istringstream in(read_file(path));
    log_line l;
    while (in >> l.who >> l.pid >> l.at) lines.push_back(l);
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
    const std::string command =
        "setsid sleep 30 & echo $! > " + pids + "; (sleep 30 & echo $! >> " + pids + "); exit 3";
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
