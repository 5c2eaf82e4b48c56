// pack2opb-campaign as its users run it: with clasp, sat4j and solvers of
// our own that lie, crash, write nothing and ignore their limit; on this
// machine, over two stand-in machines reached through a stand-in ssh, run
// again with --resume, interrupted, and as the tasks of a job array.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "csv_table.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

const std::string campaign_bin = PACK2OPB_CAMPAIGN_BIN;
const std::string fixtures = FIXTURE_DIR;
const std::string solvers = fixtures + "/solvers";
const std::string instances = fixtures + "/campaign/four_racks.txt " + fixtures +
                              "/campaign/no_packing.txt " + fixtures + "/campaign/refused.txt " +
                              fixtures + "/campaign/two_bins.txt " + fixtures +
                              "/campaign/uneven.txt";

// The test's folder for its campaign. GNU parallel keeps its cache of each
// machine's limits there too (PARALLEL_HOME), not in the user's ~/.parallel.
std::string campaign_folder(const scratch_folder& scratch) {
    const std::string cache = scratch.file("parallel-home");
    mkdir(cache.c_str(), 0700);
    setenv("PARALLEL_HOME", cache.c_str(), 1);
    return scratch.path;
}

// The rows of runs.csv at path, by "instance,solver", each its fields.
std::map<std::string, csv_row> csv_rows(const std::string& path) {
    return csv_rows_of(read_file(path));
}

int lines_of(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// campaign.json's machines: this host alone, with runs complete runs, its
// cores online and its kernel as getconf(1) and uname(1) give them.
void expect_one_machine(const nlohmann::json& record, const std::string& host, long runs) {
    int status = 0;
    const std::string cores = run_shell("getconf _NPROCESSORS_ONLN", &status);
    const std::string kernel = run_shell("uname -srvm", &status);
    const auto& machines = record["machines"];
    ASSERT_EQ(machines.size(), 1u) << machines;
    EXPECT_EQ(machines[0]["host"], host);
    EXPECT_EQ(std::to_string(machines[0]["cores"].get<long>()) + "\n", cores);
    EXPECT_EQ(machines[0]["kernel"].get<std::string>() + "\n", kernel);
    EXPECT_GT(machines[0]["memory_mib"].get<long>(), 0);
    EXPECT_EQ(machines[0]["runs"], runs);
}

} // namespace

TEST(campaign, bad_input_is_refused_before_any_run) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    int status = 0;
    // Another program of the same name, as moreutils has.
    run_shell("mkdir -p '" + dir +
                  "/other' && printf '#!/bin/sh\\necho parallel from moreutils\\n' "
                  "> '" +
                  dir + "/other/parallel' && chmod +x '" + dir + "/other/parallel' && touch '" +
                  dir + "/file' '" + dir + "/..txt' '" + dir + "/a,b.txt' '" + dir +
                  "/=cmd.txt' && mkdir -p '" + dir + "/a' '" + dir + "/b' && touch '" + dir +
                  "/a/x.txt' '" + dir + "/b/x.txt'",
              &status);
    const std::string one = fixtures + "/campaign/two_bins.txt";
    const struct {
        const char* name;
        std::string args;
        std::string message;
    } cases[] = {
        {"an unknown solver", "-s cplex " + one,
         "unknown solver 'cplex': give clasp, sat4j or NAME=COMMAND (see pack2opb-campaign "
         "--help)"},
        {"a solver not installed", "-s 'x=/nonexistent/solver {model}' " + one,
         "solver 'x': /nonexistent/solver is not installed (not found in PATH)"},
        {"a command without {model}", "-s 'x=clasp --time-limit={limit}' " + one,
         "the command of solver 'x' has no {model}: where does the model go? (see "
         "pack2opb-campaign --help)"},
        {"a solver twice", "-s clasp -s clasp " + one,
         "solver 'clasp' is given twice (see pack2opb-campaign --help)"},
        {"no solver", one,
         "no solver given: use -s clasp, -s sat4j or -s NAME=COMMAND (see "
         "pack2opb-campaign --help)"},
        {"no instance", "-s clasp", "no instance given (see pack2opb-campaign --help)"},
        {"a missing instance", "-s clasp " + one + " nothere.txt",
         "instance nothere.txt: no such file"},
        {"two instances of one name", "-s clasp a/x.txt b/x.txt",
         "instances a/x.txt and b/x.txt have the same name, x: rename one"},
        {"a folder that cannot be made", "-s clasp -o file/results " + one,
         "cannot make file/results: Not a directory"},
        {"no jobs at once", "-j 0 -s clasp " + one,
         "option -j needs a whole number above 0, not '0' (see pack2opb-campaign --help)"},
        {"a limit that is no number", "-t 1m -s clasp " + one,
         "option -t needs a whole number above 0, not '1m' (see pack2opb-campaign --help)"},
        {"a task past the last run", "--task 3 -s clasp -s sat4j " + one,
         "--task 3 is past the last run, 2"},
        {"an sshloginfile that is not there", "--sshloginfile none -s clasp " + one,
         "sshloginfile none: No such file or directory"},
        {"an unknown option", "--jobs 2 -s clasp " + one,
         "unknown option '--jobs' (see pack2opb-campaign --help)"},
        {"an instance named '.'", "-s clasp ..txt",
         "instance ..txt: its name without the extension, '.', names no folder: rename it"},
        {"an instance with a comma", "-s clasp a,b.txt",
         "instance a,b.txt: its name holds a comma, which parts a solver's arguments and "
         "runs.csv's fields: rename it"},
        {"an instance read as a formula", "-s clasp =cmd.txt",
         "instance =cmd.txt: its name begins with '=', which a spreadsheet reads as a formula: "
         "rename it"},
        {"a relative solver not there", "-s 'x=./nothere.sh {model}' " + one,
         "solver 'x': ./nothere.sh is no program in " + dir},
        {"another parallel", "-s clasp " + one,
         "GNU parallel is not installed (apt-get install parallel): it runs the campaign"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            std::string(c.name) == "another parallel" ? "PATH='" + dir + "/other':\"$PATH\" " : "";
        const std::string err = run_shell("cd '" + dir + "' && " + path + campaign_bin + " " +
                                              c.args + " 2>&1 >/dev/null",
                                          &status);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, "pack2opb-campaign: " + c.message + "\n");
        EXPECT_FALSE(exists(dir + "/campaign")); // nothing made, nothing run
    }
    // The other side: --help and --version, on standard output.
    const std::string help = run_shell(campaign_bin + " --help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(help.rfind("Usage: pack2opb-campaign [-j N]", 0), 0u) << help;
    EXPECT_EQ(run_shell(campaign_bin + " --version", &status),
              "pack2opb-campaign " PACK2OPB_VERSION "\n");
}

TEST(campaign, five_instances_five_solvers_three_at_once_then_resumed) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    const std::string out = dir + "/results";
    const std::string command =
        campaign_bin + " -j 3 -t 2 -o '" + out + "' -s clasp -s sat4j -s 'liar=" + solvers +
        "/liar {model}' -s 'crasher=" + solvers + "/crasher {model}' -s 'stubborn=" + solvers +
        "/stubborn {model} {limit}' " + instances + " 2>&1";
    int status = 0;
    const std::string said = run_shell(command, &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, ""); // no progress line but on a terminal
    auto rows = csv_rows(out + "/runs.csv");
    ASSERT_EQ(rows.size(), 25u);
    const char* const feasible[] = {"four_racks", "two_bins", "uneven"};
    for (const char* i : feasible) {
        SCOPED_TRACE(i);
        for (const char* s : {"clasp", "sat4j"}) {
            auto& r = rows[std::string(i) + "," + s];
            EXPECT_EQ(r["outcome"], "valid");
            EXPECT_EQ(r["status"], "OPTIMUM FOUND");
            EXPECT_EQ(r["optimal"], "both");
            EXPECT_EQ(r["bins_used"], r["lower_bound"]);
            EXPECT_EQ(r["killed"], "no");
            EXPECT_EQ(r["solver_exit"], "30");
            EXPECT_EQ(r["decoder_exit"], "0");
            EXPECT_GT(std::atol(r["max_rss_kib"].c_str()), 1000);
        }
        EXPECT_EQ(rows[std::string(i) + ",liar"]["outcome"], "violations");
        EXPECT_EQ(rows[std::string(i) + ",liar"]["decoder_exit"], "1");
    }
    for (const char* s : {"clasp", "sat4j"}) {
        auto& r = rows[std::string("no_packing,") + s];
        EXPECT_EQ(r["outcome"], "no_solution");
        EXPECT_EQ(r["status"], "UNSATISFIABLE");
        EXPECT_EQ(r["lower_bound"], "3");
    }
    for (auto& [key, r] : rows) {
        SCOPED_TRACE(key);
        EXPECT_EQ(r["time_limit_s"], "2");
        if (r["instance"] == "refused") {
            EXPECT_EQ(r["outcome"], "bad_instance");
            EXPECT_EQ(
                r["message"],
                "pack2opb: line 2: expected the second capacity of bin 1, found end of input");
            EXPECT_EQ(r["wall_s"], "");
            continue;
        }
        if (r["solver"] == "crasher") {
            EXPECT_EQ(r["outcome"], "malformed");
            EXPECT_EQ(r["solver_exit"], "139");
            EXPECT_EQ(r["decoder_exit"], "4");
            EXPECT_NE(r["message"].find("the answer holds no solver output"), std::string::npos);
        }
        if (r["solver"] == "stubborn") {
            // TERM at 2 + 5 s, which it ignores; KILL 5 s later.
            EXPECT_EQ(r["killed"], "yes");
            EXPECT_EQ(r["solver_exit"], "137");
            EXPECT_GE(std::atof(r["wall_s"].c_str()), 12.0);
            EXPECT_LE(std::atof(r["wall_s"].c_str()), 1.5 * 2 + 12);
            EXPECT_EQ(r["outcome"], "malformed");
        } else {
            EXPECT_EQ(r["killed"], "no");
        }
    }
    const std::string summary = read_file(out + "/summary.txt");
    EXPECT_NE(summary.find("runs                                  5        5      5      5         "
                           "5\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("killed at the limit                   0        0      0      0         "
                           "4\n"),
              std::string::npos)
        << summary;
    EXPECT_EQ(run_shell("rsvg-convert '" + out + "/cactus.svg' | head -c 4 | od -An -c", &status),
              " 211   P   N   G\n");
    EXPECT_EQ(status, 0);
    // The shared models are gone once their runs ended.
    EXPECT_FALSE(exists(out + "/models"));

    // Two runs' results lost: --resume runs those two and nothing else.
    run_shell("rm -rf '" + out + "/runs/sat4j/uneven' '" + out + "/runs/liar/two_bins/run'",
              &status);
    const std::string resumed =
        run_shell(command.substr(0, command.size() - 5) + " --resume 2>&1", &status);
    EXPECT_EQ(status, 0) << resumed;
    const std::string joblog = read_file(out + "/joblog.txt");
    EXPECT_EQ(lines_of(joblog), 3) << joblog; // a heading, then a line a run
    EXPECT_NE(joblog.find("--run instances/uneven.txt uneven sat4j"), std::string::npos) << joblog;
    EXPECT_NE(joblog.find("--run instances/two_bins.txt two_bins liar"), std::string::npos)
        << joblog;
    auto again = csv_rows(out + "/runs.csv");
    ASSERT_EQ(again.size(), 25u);
    for (auto& [key, r] : again) {
        SCOPED_TRACE(key);
        EXPECT_EQ(r["outcome"], rows[key]["outcome"]);
        // The runs kept are as they were, to the millisecond.
        if (key != "uneven,sat4j" && key != "two_bins,liar") {
            EXPECT_EQ(r["wall_s"], rows[key]["wall_s"]);
        }
    }
}

TEST(campaign, over_two_stand_in_machines) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    const std::string out = dir + "/results";
    int status = 0;
    run_shell("mkdir -p '" + dir + "/hosts' && printf '1/m1\\n1/m2\\n' > '" + dir + "/machines'",
              &status);
    const std::string said = run_shell(
        "cd '" + dir + "' && PARALLEL_SSH='" + solvers + "/ssh' STAND_IN_HOSTS='" + dir +
            "/hosts' " + campaign_bin +
            " -t 1 -o results --sshloginfile machines -s clasp -s 'late=" + solvers +
            "/late {model}' -s 'silent=" + solvers + "/silent {model}' " + instances + " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << said;
    auto rows = csv_rows(out + "/runs.csv");
    ASSERT_EQ(rows.size(), 15u);
    for (const char* i : {"four_racks", "two_bins", "uneven"}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[std::string(i) + ",clasp"]["optimal"], "both");
        // Stopped at its limit, its answer written on TERM is decoded, and
        // counted a timeout, not an optimum.
        auto& late = rows[std::string(i) + ",late"];
        EXPECT_EQ(late["killed"], "yes");
        EXPECT_EQ(late["solver_exit"], "143");
        EXPECT_EQ(late["outcome"], "valid");
        EXPECT_EQ(late["optimal"], "no");
        EXPECT_EQ(late["category"], "timeout");
        EXPECT_EQ(rows[std::string(i) + ",silent"]["outcome"], "malformed");
    }
    EXPECT_EQ(rows["no_packing,late"]["status"], "UNSATISFIABLE");
    EXPECT_EQ(rows["refused,silent"]["outcome"], "bad_instance");
    // Both machines ran, and each was left as it was found.
    const std::string calls = read_file(dir + "/hosts/calls");
    EXPECT_NE(calls.find("m1\n"), std::string::npos);
    EXPECT_NE(calls.find("m2\n"), std::string::npos);
    EXPECT_EQ(run_shell("cd '" + dir + "/hosts' && find m1 m2 -type f | wc -l", &status), "0\n");
    // What came back is what a run here leaves.
    for (const char* f : {"answer", "solver.err", "decode.json", "decode.err", "machine", "run"})
        EXPECT_TRUE(exists(out + "/runs/late/two_bins/" + f)) << f;
    // Each machine that ran a run, by the name its runs' records give it:
    // where the stand-in ssh can give a machine a name of its own, m1 and
    // m2, which share this host's facts; else this host's name alone.
    std::map<std::string, long> by_host;
    for (auto& [key, r] : rows) ++by_host[r["host"]];
    const bool named = run_shell("unshare --uts true 2>/dev/null && echo named", &status) != "";
    std::vector<std::string> hosts;
    if (named) {
        hosts = {"m1", "m2"};
    } else {
        const std::string here = run_shell("hostname", &status);
        hosts = {here.substr(0, here.size() - 1)};
    }
    ASSERT_EQ(by_host.size(), hosts.size());
    const auto record = nlohmann::json::parse(read_file(out + "/campaign.json"));
    const auto& here = record["campaigns"][0];
    const auto& machines = record["machines"];
    ASSERT_EQ(machines.size(), hosts.size()) << machines;
    for (std::size_t k = 0; k < hosts.size(); ++k) {
        SCOPED_TRACE(hosts[k]);
        EXPECT_EQ(machines[k]["host"], hosts[k]);
        EXPECT_EQ(machines[k]["runs"], by_host[hosts[k]]);
        EXPECT_GT(machines[k]["runs"].get<long>(), 0);
        for (const char* fact : {"cpu", "cores", "memory_mib", "kernel"})
            EXPECT_EQ(machines[k][fact], here[fact]) << fact;
    }
}

TEST(campaign, an_interrupt_keeps_every_run_that_ended) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    int status = 0;
    // A stubborn solver of this test's own, to look for once it is over.
    run_shell("cp '" + solvers + "/stubborn' '" + dir + "/stubborn-here'", &status);
    // The campaign in a process group of its own, as a terminal runs it;
    // Ctrl-C once clasp's two runs have ended and the stubborn ones go on.
    const std::string said =
        run_shell("cd '" + dir + "' || exit; setsid " + campaign_bin +
                      " -j 4 -t 60 -o results -s clasp -s 'stubborn=" + dir +
                      "/stubborn-here {model}' " + fixtures + "/campaign/two_bins.txt " + fixtures +
                      "/campaign/uneven.txt > said 2>&1 & pid=$!; "
                      "for k in $(seq 300); do [ -f results/runs/clasp/two_bins/run ] && "
                      "[ -f results/runs/clasp/uneven/run ] && break; sleep 0.1; done; sleep 0.5; "
                      "kill -INT -$pid; wait $pid; echo \"exit $?\"; cat said",
                  &status);
    EXPECT_EQ(said, "exit 130\npack2opb-campaign: interrupted: the runs that ended are kept; "
                    "--resume runs the rest\n");
    auto rows = csv_rows(dir + "/results/runs.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows["two_bins,clasp"]["optimal"], "both");
    EXPECT_EQ(rows["uneven,clasp"]["optimal"], "both");
    EXPECT_TRUE(exists(dir + "/results/runs/stubborn/two_bins"));
    EXPECT_FALSE(exists(dir + "/results/runs/stubborn/two_bins/run"));
    // The machine ran the two runs that ended, not those stopped.
    const std::string host = run_shell("hostname", &status);
    expect_one_machine(nlohmann::json::parse(read_file(dir + "/results/campaign.json")),
                       host.substr(0, host.size() - 1), 2);
    EXPECT_FALSE(exists(dir + "/results/models"));
    // Nothing of the stubborn solver is left running (the pattern does not
    // match its own shell's command line).
    EXPECT_EQ(run_shell("pgrep -f '" + dir + "/stubborn-her[e]' | wc -l", &status), "0\n");
}

TEST(campaign, as_the_tasks_of_a_job_array_then_gathered) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    int status = 0;
    const std::string base = "cd '" + dir + "' && " + campaign_bin + " -t 5 -o results -s clasp " +
                             "-s sat4j " + fixtures + "/campaign/two_bins.txt " + fixtures +
                             "/campaign/uneven.txt";
    // Task 3 is uneven with clasp: only its result is there.
    EXPECT_EQ(run_shell(base + " --task 3 2>&1", &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(dir + "/results/runs/clasp/uneven/run"));
    EXPECT_TRUE(exists(dir + "/results/runs/clasp/uneven/machine"));
    EXPECT_FALSE(exists(dir + "/results/runs/clasp/two_bins"));
    EXPECT_FALSE(exists(dir + "/results/runs.csv"));
    for (const char* k : {"1", "2", "4"}) {
        run_shell(base + " --task " + k, &status);
        EXPECT_EQ(status, 0) << k;
    }
    // Gathered: nothing left to run, the tables made of all four.
    EXPECT_EQ(run_shell(base + " --resume 2>&1", &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(exists(dir + "/results/joblog.txt"));
    auto rows = csv_rows(dir + "/results/runs.csv");
    ASSERT_EQ(rows.size(), 4u);
    for (auto& [key, r] : rows) EXPECT_EQ(r["optimal"], "both") << key;
    // The tasks' machine, from their runs' folders.
    const std::string host = run_shell("hostname", &status);
    expect_one_machine(nlohmann::json::parse(read_file(dir + "/results/campaign.json")),
                       host.substr(0, host.size() - 1), 4);
}

TEST(campaign, a_progress_line_on_a_terminal_only) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    int status = 0;
    // script(1) gives the campaign a terminal, and copies what it writes.
    const std::string shown = run_shell(
        "cd '" + dir + "' && script -qec \"" + campaign_bin + " -j 1 -t 5 -o results -s clasp " +
            fixtures + "/campaign/two_bins.txt " + fixtures + "/campaign/uneven.txt\" /dev/null",
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shown.rfind("\rpack2opb-campaign: 0 of 2 runs done, 1 running, 1 left\x1b[K", 0), 0u)
        << shown;
    // The line is cleared at the end, and nothing else is written.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K");
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_EQ(csv_rows(dir + "/results/runs.csv").size(), 2u);
}

namespace {

// A solver of the test's own in dir: a second's wait, then clasp; found by
// its path once the test is over.
void slow_solver(const std::string& dir) {
    write_file(dir + "/slow.sh", "#!/bin/sh\nsleep 1\nexec clasp \"$1\"\n");
    int status = 0;
    run_shell("chmod +x '" + dir + "/slow.sh'", &status);
}

// How many processes run the test's slow solver of dir (the pattern does
// not match the shell's own command line).
std::string slow_ones_running(const std::string& dir) {
    int status = 0;
    return run_shell("pgrep -f '" + dir + "/slow.s[h]' | wc -l", &status);
}

// Every run of the campaign in out right: the four of two instances by the
// slow solver and clasp.
void expect_four_right_rows(const std::string& out) {
    auto rows = csv_rows(out + "/runs.csv");
    ASSERT_EQ(rows.size(), 4u);
    for (auto& [key, r] : rows) {
        SCOPED_TRACE(key);
        EXPECT_EQ(r["outcome"], "valid");
        EXPECT_EQ(r["optimal"], "both");
    }
}

} // namespace

TEST(campaign, one_campaign_a_folder_its_record_and_a_resume_of_the_same_settings) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    slow_solver(dir);
    const std::string tail = " -o results -s 'slow=./slow.sh {model}' -s clasp " + fixtures +
                             "/campaign/two_bins.txt " + fixtures + "/campaign/uneven.txt";
    const std::string base = campaign_bin + " -j 2 -t 5 -m 512";
    int status = 0;
    // The second campaign comes once the first holds the folder.
    const std::string said = run_shell(
        "cd '" + dir + "' || exit; " + base + " --plot-log" + tail + " 2>first & pid=$!; " +
            "for k in $(seq 100); do [ -s results/campaign.lock ] && break; sleep 0.05; done; " +
            base + tail + " 2>&1; echo \"second $? $pid $(hostname)\"; wait $pid; " +
            "echo \"first $?\"; cat first",
        &status);
    const std::size_t second = said.find("second 2 ");
    ASSERT_NE(second, std::string::npos) << said;
    std::string pid_host = said.substr(second + 9, said.find('\n', second) - second - 9);
    const std::string pid = pid_host.substr(0, pid_host.find(' '));
    const std::string host = pid_host.substr(pid_host.find(' ') + 1);
    EXPECT_EQ(said.rfind("pack2opb-campaign: results is in use by the campaign of process " + pid +
                             " on host " + host + ", started 20",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("\nfirst 0\n"), std::string::npos) << said;
    expect_four_right_rows(dir + "/results");

    // The record: the machine, the versions, the settings.
    const auto record = nlohmann::json::parse(read_file(dir + "/results/campaign.json"));
    const auto& settings = record["settings"];
    EXPECT_EQ(settings["time_limit_s"], 5);
    EXPECT_EQ(settings["grace_s"], 5);
    EXPECT_EQ(settings["kill_delay_s"], 5);
    EXPECT_EQ(settings["memory_limit_mib"], 512);
    ASSERT_EQ(settings["solvers"].size(), 2u);
    EXPECT_EQ(settings["solvers"][0]["command"], dir + "/slow.sh {model}"); // made absolute
    EXPECT_EQ(settings["solvers"][1]["command"], "clasp --time-limit={limit} {model}");
    const std::string sum = run_shell("sha256sum < " + fixtures + "/campaign/uneven.txt", &status);
    EXPECT_EQ(settings["instances"][1]["name"], "uneven");
    EXPECT_EQ(settings["instances"][1]["sha256"], sum.substr(0, 64));
    ASSERT_EQ(record["campaigns"].size(), 1u);
    const auto& first = record["campaigns"][0];
    EXPECT_EQ(std::to_string(first["pid"].get<long>()), pid);
    EXPECT_EQ(first["host"], host);
    EXPECT_EQ(first["resume"], false);
    EXPECT_EQ(first["plot_log"], true);
    EXPECT_EQ(first["runs"], 4);
    EXPECT_GT(first["cores"].get<long>(), 0);
    EXPECT_GT(first["memory_mib"].get<long>(), 0);
    EXPECT_EQ(
        first["kernel"].get<std::string>().rfind(run_shell("uname -s", &status).substr(0, 5), 0),
        0u);
    EXPECT_EQ(first["pack2opb_version"], PACK2OPB_VERSION);
    EXPECT_EQ(first["parallel_version"].get<std::string>().rfind("GNU parallel ", 0), 0u);
    EXPECT_EQ(first["solver_versions"]["clasp"].get<std::string>().rfind("clasp version ", 0), 0u);
    EXPECT_TRUE(exists(dir + "/results/" + first["joblog"].get<std::string>()));
    // The machine that ran the runs, as the system tells of it, with each run.
    expect_one_machine(record, host, 4);
    EXPECT_EQ(record["machines"][0]["cpu"], first["cpu"]);
    EXPECT_EQ(record["machines"][0]["memory_mib"], first["memory_mib"]);

    // A resume with other settings is refused, before any run; with the same, done.
    const struct {
        std::string options;
        std::string said;
    } resumes[] = {
        {"-j 2 -t 50 -m 512",
         "pack2opb-campaign: --resume with other settings than the campaign in results: the time "
         "limit is 5 s there, 50 s here\n"},
        {"-j 2 -t 5",
         "pack2opb-campaign: --resume with other settings than the campaign in results: the "
         "memory limit is 512 MiB there, 0 MiB here\n"},
        {"-j 1 -t 5 -m 512", ""},
    };
    run_shell("rm -r '" + dir + "/results/runs/clasp/uneven'", &status);
    // A job log that an earlier campaign wrote in joblog.txt itself is kept.
    run_shell("cd '" + dir + "/results' && rm joblog.txt && echo earlier > joblog.txt", &status);
    for (const auto& r : resumes) {
        SCOPED_TRACE(r.options);
        EXPECT_EQ(run_shell("cd '" + dir + "' && " + campaign_bin + " --resume " + r.options +
                                tail + " 2>&1",
                            &status),
                  r.said);
        EXPECT_EQ(status, r.said.empty() ? 0 : 2);
        EXPECT_EQ(exists(dir + "/results/runs/clasp/uneven/run"), r.said.empty());
    }
    expect_four_right_rows(dir + "/results");
    const auto again = nlohmann::json::parse(read_file(dir + "/results/campaign.json"));
    ASSERT_EQ(again["campaigns"].size(), 2u);
    EXPECT_EQ(again["campaigns"][0], first); // the first campaign's line kept
    EXPECT_EQ(again["campaigns"][1]["resume"], true);
    EXPECT_EQ(again["campaigns"][1]["runs"], 1);
    expect_one_machine(again, host, 4); // the resume's run and those before it
    // Each campaign kept its own job log.
    EXPECT_NE(again["campaigns"][1]["joblog"], first["joblog"]);
    const std::string newest =
        read_file(dir + "/results/" + again["campaigns"][1]["joblog"].get<std::string>());
    EXPECT_EQ(lines_of(newest), 2) << newest;
    EXPECT_EQ(lines_of(read_file(dir + "/results/" + first["joblog"].get<std::string>())), 5);
    EXPECT_EQ(read_file(dir + "/results/joblog.txt"), newest);
    EXPECT_EQ(run_shell("cat '" + dir + "/results/joblogs/'earlier-*.txt", &status), "earlier\n");
}

TEST(campaign, a_signal_to_the_campaign_alone_ends_all_it_started) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    slow_solver(dir);
    const std::string run = campaign_bin + " -j 3 -t 5 -o results -s 'slow=" + dir +
                            "/slow.sh {model}' -s clasp " + fixtures + "/campaign/two_bins.txt " +
                            fixtures + "/campaign/uneven.txt";
    // Sent while the slow runs go on, to the campaign's process and to no
    // other; each resumed after.
    for (const char* signal : {"INT", "TERM", "HUP", "KILL"}) {
        SCOPED_TRACE(signal);
        int status = 0;
        run_shell("rm -rf '" + dir + "/results'", &status);
        const std::string said = run_shell(
            "cd '" + dir + "' || exit; " + run + " 2>/dev/null & pid=$!; " +
                "for k in $(seq 100); do pgrep -f '" + dir + "/slow.s[h]' >/dev/null && break; " +
                "sleep 0.05; done; kill -" + signal + " $pid; wait $pid; echo $?",
            &status);
        EXPECT_EQ(said, std::string(signal) == "KILL" ? "137\n" : "130\n");
        // Nothing of it is left once it has gone, but after KILL, where GNU
        // parallel ends its jobs itself, and the resume ends what is left.
        if (std::string(signal) != "KILL") {
            EXPECT_EQ(slow_ones_running(dir), "0\n");
        }
        EXPECT_FALSE(exists(dir + "/results/runs/slow/two_bins/run"));
        EXPECT_EQ(run_shell("cd '" + dir + "' && " + run + " --resume 2>&1", &status), "");
        EXPECT_EQ(status, 0);
        expect_four_right_rows(dir + "/results");
        EXPECT_EQ(slow_ones_running(dir), "0\n");
        EXPECT_FALSE(exists(dir + "/results/models"));
    }
}

TEST(campaign, a_resume_ends_what_a_dead_campaign_left_running) {
    const scratch_folder scratch;
    const std::string dir = campaign_folder(scratch);
    int status = 0;
    // What a dead campaign's GNU parallel would be: a process of a session
    // of its own named parallel, and a lock that names it.
    const std::string sid = run_shell("cd '" + dir +
                                          "' && (setsid bash -c 'exec -a parallel-left sleep 120' "
                                          ">/dev/null 2>&1 &) ; sleep 0.3; "
                                          "pgrep -f '^parallel-lef[t]' | head -1",
                                      &status);
    ASSERT_FALSE(sid.empty());
    const std::string host = run_shell("hostname", &status);
    run_shell("mkdir -p '" + dir +
                  "/results' && printf 'host\\t%s\\npid\\t999999999\\n"
                  "parallel_session\\t%s\\nstarted\\tthen\\n' '" +
                  host.substr(0, host.size() - 1) + "' '" + sid.substr(0, sid.size() - 1) +
                  "' > '" + dir + "/results/campaign.lock'",
              &status);
    const std::string said =
        run_shell("cd '" + dir + "' && " + campaign_bin + " --resume -t 5 -o results -s clasp " +
                      fixtures + "/campaign/two_bins.txt 2>&1",
                  &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(run_shell("pgrep -f '^parallel-lef[t]' | wc -l", &status), "0\n");
    EXPECT_EQ(csv_rows(dir + "/results/runs.csv")["two_bins,clasp"]["optimal"], "both");
}

TEST(campaign, counts_its_runs_for_a_job_array) {
    int status = 0;
    const std::string two =
        fixtures + "/campaign/two_bins.txt " + fixtures + "/campaign/uneven.txt";
    EXPECT_EQ(run_shell(campaign_bin + " --count -s clasp -s sat4j " + two, &status), "4\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run_shell(campaign_bin + " --count -s clasp " + two, &status), "2\n");
    EXPECT_EQ(status, 0);
    // What the campaign would refuse, the count refuses too.
    EXPECT_EQ(run_shell(campaign_bin + " --count -s clasp " + two + " nothere.txt 2>&1", &status),
              "pack2opb-campaign: instance nothere.txt: no such file\n");
    EXPECT_EQ(status, 2);
    // --help names the options a job array needs.
    const std::string help = run_shell(campaign_bin + " --help", &status);
    EXPECT_NE(help.find("--task K"), std::string::npos);
    EXPECT_NE(help.find("--count"), std::string::npos);
}

TEST(campaign, the_cactus_plot_takes_a_log_time_axis_when_asked) {
    const struct {
        const char* option;
        bool log;
    } cases[] = {{"", false}, {" --plot-log", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const scratch_folder scratch;
        const std::string dir = campaign_folder(scratch);
        int status = 0;
        const std::string said =
            run_shell(campaign_bin + " -j 1 -t 5" + c.option + " -o '" + dir +
                          "/results' -s clasp " + fixtures + "/campaign/two_bins.txt 2>&1",
                      &status);
        ASSERT_EQ(status, 0) << said;
        const std::string svg = read_file(dir + "/results/cactus.svg");
        EXPECT_EQ(svg.find("log scale") != std::string::npos, c.log);
    }
}
