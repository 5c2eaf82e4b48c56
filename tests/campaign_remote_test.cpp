// pack2opb-campaign on the machines of an sshloginfile: the file's lines as
// GNU parallel reads them, each machine's count of runs at once, ':' run
// here, a machine that is away from the start or goes away midway, the
// machines and TMPDIR left as they were found; and, where this machine
// has an sshd to start, the same over a real ssh.

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "campaign/login_file.hpp"
#include "campaign/remote.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

const std::string campaign_bin = PACK2OPB_CAMPAIGN_BIN;
const std::string fixtures = FIXTURE_DIR;
const std::string solvers = fixtures + "/solvers";
const char* const instance_names[] = {"four_racks", "no_packing", "refused", "two_bins", "uneven"};

std::string all_instances() {
    std::string list;
    for (const char* i : instance_names) list += " " + fixtures + "/campaign/" + i + ".txt";
    return list;
}

// A fresh folder for a test in its scratch folder, with hosts/ for the
// stand-in machines and tmp/ for the campaign's TMPDIR; GNU parallel's cache
// goes in it too, not in HOME.
std::string fresh_folder(const scratch_folder& scratch, const std::string& name) {
    const std::string dir = scratch.file(name);
    int status = 0;
    run_shell("mkdir -p '" + dir + "/hosts' '" + dir + "/tmp' '" + dir + "/parallel-home'",
              &status);
    setenv("PARALLEL_HOME", (dir + "/parallel-home").c_str(), 1);
    return dir;
}

void remove_folder(const std::string& dir) {
    int status = 0;
    run_shell("rm -rf '" + dir + "'", &status);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A campaign in dir, the machines in its file "machines", reached through
// the stand-in ssh; what it said, and its exit status in *status.
std::string stand_in_campaign(const std::string& dir, const std::string& options, int* status) {
    return run_shell("cd '" + dir + "' && PARALLEL_SSH='" + solvers + "/ssh' STAND_IN_HOSTS='" +
                         dir + "/hosts' TMPDIR='" + dir + "/tmp' " + campaign_bin +
                         " -o results --sshloginfile machines " + options + " 2>&1",
                     status);
}

// The runs of the solvers on all instances that have no record.
std::vector<std::string> runs_without_record(const std::string& results,
                                             const std::vector<std::string>& solver_names) {
    std::vector<std::string> missing;
    for (const std::string& s : solver_names)
        for (const char* i : instance_names)
            if (!exists(results + "/runs/" + s + "/" + i + "/run")) missing.push_back(s + "/" + i);
    return missing;
}

// The names in a folder that start with the campaign's work folders'.
std::string work_folders_in(const std::string& dir) {
    int status = 0;
    return run_shell("ls -a '" + dir + "' 2>/dev/null | grep '^pack2opb-campaign-'", &status);
}

// The most runs at once the crowd solver saw on a stand-in machine.
int most_at_once(const std::string& dir, const std::string& host) {
    int status = 0;
    const std::string top =
        run_shell("sort -n '" + dir + "/hosts/at-once-" + host + "' | tail -1", &status);
    return std::atoi(top.c_str());
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The campaign's scratch folder, as the ssh command in its joblog names it.
std::string campaign_scratch(const std::string& joblog) {
    const std::string key = "ControlPath=";
    const std::size_t at = joblog.find(key);
    EXPECT_NE(at, std::string::npos) << joblog;
    if (at == std::string::npos) return "/";
    const std::size_t end = joblog.find("/%C", at);
    return joblog.substr(at + key.size(), end - at - key.size());
}

TEST(login_file, each_good_form_gives_its_machine_and_count) {
    const struct {
        const char* text;
        const char* groups;
        long count;
        const char* command;
        const char* login;
    } cases[] = {
        {"m1", "", 0, "", "m1"},
        {"4/m1", "", 4, "", "m1"},
        {"user@m2.example.com", "", 0, "", "user@m2.example.com"},
        {"2/user@m2:2222", "", 2, "", "user@m2:2222"},
        {":", "", 0, "", ":"},
        {"16/:", "", 16, "", ":"},
        {"ssh -p 2222 server.example.net", "", 0, "ssh -p 2222", "server.example.net"},
        {"4/ssh -p 2222 quad", "", 4, "ssh -p 2222", "quad"},
        {"//usr/local/bin/myssh -p 2222 -l me hexa", "", 0, "//usr/local/bin/myssh -p 2222 -l me",
         "hexa"},
        {"6//usr/local/bin/myssh hexa", "", 6, "/usr/local/bin/myssh", "hexa"},
        {"bin/myssh -p 2 hexa", "", 0, "bin/myssh -p 2", "hexa"},
        {"@g1+g2/4/m3", "@g1+g2/", 4, "", "m3"},
        {"  3/m1  \r", "", 3, "", "m1"},
        {"2147483647/m1", "", 2147483647, "", "m1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<login_entry> machines;
        std::string error;
        ASSERT_TRUE(read_login_file(c.text, machines, error)) << error;
        ASSERT_EQ(machines.size(), 1u);
        EXPECT_EQ(machines[0].line, 1);
        EXPECT_EQ(machines[0].groups, c.groups);
        EXPECT_EQ(machines[0].count, c.count);
        EXPECT_EQ(machines[0].command, c.command);
        EXPECT_EQ(machines[0].login, c.login);
        EXPECT_EQ(is_here(machines[0]), std::string(c.login) == ":");
    }
    // Comments, indented or not, and blank lines are skipped; the lines
    // keep their numbers.
    std::vector<login_entry> machines;
    std::string error;
    ASSERT_TRUE(read_login_file("# machines\n\n1/m1\n   # a comment\n\t\n2/m2", machines, error));
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].line, 3);
    EXPECT_EQ(machines[0].login, "m1");
    EXPECT_EQ(machines[1].line, 6);
    EXPECT_EQ(machines[1].count, 2);
}

TEST(login_file, each_bad_form_is_refused_with_its_line) {
    const std::string none = "no machine in it, only blank lines and comments";
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {"", none},
        {"# only a comment\n\n   \n", none},
        {"1/m1\nabc/m1\n",
         "line 2, 'abc/m1': the count 'abc' before the '/' is not a whole number above 0"},
        {"0/m1", "line 1, '0/m1': the count '0' before the '/' is not a whole number above 0"},
        {"2147483648/m1", "line 1, '2147483648/m1': the count '2147483648' before the '/' is not "
                          "a whole number above 0"},
        {"/m1", "line 1, '/m1': an empty count or host before the '/'"},
        {"3/", "line 1, '3/': no machine after the count"},
        {"user@", "line 1, 'user@': no machine after the '@'"},
        {"ssh x@", "line 1, 'ssh x@': no machine after the '@'"},
        {"@m1", "line 1, '@m1': a host group with no machine after it, as in @GROUP/HOST"},
        {"m1\n# m2\n2/m1", "line 3, '2/m1': m1 is on line 1 already"},
        {"m1,m2", "line 1, 'm1,m2': a comma: one machine a line"},
        {"-p 2222 m1",
         "line 1, '-p 2222 m1': options with no ssh command before them, as in ssh -p 2222 HOST"},
        {"ssh -p 2222 :", "line 1, 'ssh -p 2222 :': an ssh command for ':'"},
        {"-", "line 1, '-': '-' reads the machines from elsewhere: list them here"},
        {"m1 m2/x", "line 1, 'm1 m2/x': 'm2/x' is not a machine's name or address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<login_entry> machines;
        std::string error;
        EXPECT_FALSE(read_login_file(c.text, machines, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(login_file, each_line_as_gnu_parallel_is_given_it) {
    const std::string options = "-o ControlPath=/tmp/x/%C";
    const struct {
        const char* text;
        const char* ssh; // when the line names none
        const char* line;
    } cases[] = {
        {"2/m1", "ssh", "2/ssh -o ControlPath=/tmp/x/%C m1"},
        {"m1", "/somewhere/ssh -F config", "/somewhere/ssh -o ControlPath=/tmp/x/%C -F config m1"},
        {"ssh -p 2222 me@h", "other", "ssh -o ControlPath=/tmp/x/%C -p 2222 me@h"},
        // Not an ssh: its options are its own.
        {"3//usr/bin/myssh -p 1 h", "ssh", "3//usr/bin/myssh -p 1 h"},
        {"m1", "myssh", "myssh m1"},
        {"3/:", "ssh", "3/:"},
        {"@g/1/m", "ssh", "@g/1/ssh -o ControlPath=/tmp/x/%C m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<login_entry> machines;
        std::string error;
        ASSERT_TRUE(read_login_file(c.text, machines, error)) << error;
        const std::string line = login_line(machines[0], c.ssh, options);
        EXPECT_EQ(line, c.line);
        // Read back, the line is the same machine with the same count.
        std::vector<login_entry> again;
        ASSERT_TRUE(read_login_file(line, again, error)) << error;
        EXPECT_EQ(again[0].login, machines[0].login);
        EXPECT_EQ(again[0].count, machines[0].count);
        EXPECT_EQ(again[0].groups, machines[0].groups);
    }
}

// The programs' own refusals of a bad sshloginfile, before anything is made.
TEST(campaign_remote, a_bad_sshloginfile_is_refused_before_any_run) {
    const scratch_folder scratch;
    const std::string dir = fresh_folder(scratch, "campaign-logins");
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "sshloginfile machines, no machine in it, only blank lines and comments"},
        {"# m1\n\n", "sshloginfile machines, no machine in it, only blank lines and comments"},
        {"1/m1\nabc/m1\n", "sshloginfile machines, line 2, 'abc/m1': the count 'abc' before "
                           "the '/' is not a whole number above 0"},
        {"/m1\n", "sshloginfile machines, line 1, '/m1': an empty count or host before the '/'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_file(dir + "/machines", c.text);
        int status = 0;
        const std::string said = stand_in_campaign(
            dir, "-s 'silent=" + solvers + "/silent {model}'" + all_instances(), &status);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(said, std::string("pack2opb-campaign: ") + c.message + "\n");
        EXPECT_FALSE(exists(dir + "/results"));
        EXPECT_FALSE(exists(dir + "/hosts/calls")); // no machine was reached
    }
    remove_folder(dir);
}

// Each line's count holds unless -j is given, which holds for every machine.
TEST(campaign_remote, each_machine_runs_as_many_at_once_as_it_is_given) {
    const struct {
        const char* jobs;
        int m1, m2;
    } cases[] = {{"", 1, 3}, {"-j 2", 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        const scratch_folder scratch;
        const std::string dir = fresh_folder(scratch, "campaign-counts");
        write_file(dir + "/machines", "1/m1\n3/m2\n");
        int status = 0;
        const std::string said = stand_in_campaign(
            dir,
            std::string(c.jobs) + " -t 5 -s 'crowd=" + solvers +
                "/crowd {model}' -s 'crowd2=" + solvers + "/crowd {model}'" + all_instances(),
            &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_TRUE(runs_without_record(dir + "/results", {"crowd", "crowd2"}).empty());
        EXPECT_EQ(most_at_once(dir, "m1"), c.m1);
        EXPECT_EQ(most_at_once(dir, "m2"), c.m2);
        if (!HasFailure()) remove_folder(dir);
    }
}

// ':' runs here, in the campaign's folder, beside a machine reached by ssh.
TEST(campaign_remote, a_colon_runs_on_this_machine) {
    const scratch_folder scratch;
    const std::string dir = fresh_folder(scratch, "campaign-here");
    write_file(dir + "/machines", "# this machine, and another\n2/:\n1/m2\n");
    int status = 0;
    const std::string said =
        stand_in_campaign(dir,
                          "-t 5 -s 'crowd=" + solvers + "/crowd {model}' -s 'silent=" + solvers +
                              "/silent {model}'" + all_instances(),
                          &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "");
    EXPECT_TRUE(runs_without_record(dir + "/results", {"crowd", "silent"}).empty());
    // Both machines ran some of the runs.
    const std::string joblog = read_file(dir + "/results/joblog.txt");
    EXPECT_NE(joblog.find("\t:\t"), std::string::npos) << joblog;
    EXPECT_NE(read_file(dir + "/hosts/calls").find("m2\n"), std::string::npos);
    // No work folder is left here, nor anything on m2 or in TMPDIR.
    EXPECT_EQ(work_folders_in(dir + "/results"), "");
    EXPECT_EQ(run_shell("find '" + dir + "/hosts/m2' '" + dir + "/tmp' -mindepth 1", &status), "");
    EXPECT_FALSE(exists(campaign_scratch(joblog))) << joblog;
    if (!HasFailure()) remove_folder(dir);
}

// A machine away from the start is left out, one that goes away midway
// has its runs done by the other; with no other, the runs it could not do
// are counted as lost.
TEST(campaign_remote, the_runs_of_a_machine_that_goes_away_go_to_the_others) {
    const struct {
        const char* name;
        const char* machines;
        const char* setup; // under hosts/
        bool all_done;
    } cases[] = {
        {"away from the start", "1/m1\n1/m2\n", "touch m1.down", true},
        // The check and the two folders sent (a call to make the folder
        // there, one to copy it), then one run (its own call and its copy
        // back): 1 + 2 * 2 + 2 calls, then no more. Its next run, at least,
        // goes to m1 once it has gone away.
        {"away midway", "1/m1\n1/m2\n", "echo 7 > m1.lives", true},
        {"the only one, away midway", "2/m1\n", "echo 7 > m1.lives", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const scratch_folder scratch;
        const std::string dir = fresh_folder(scratch, "campaign-away");
        write_file(dir + "/machines", c.machines);
        int status = 0;
        run_shell("cd '" + dir + "/hosts' && " + c.setup, &status);
        const std::string said = stand_in_campaign(dir,
                                                   "-t 5 -s 'silent=" + solvers +
                                                       "/silent {model}' -s 'crowd=" + solvers +
                                                       "/crowd {model}'" + all_instances(),
                                                   &status);
        const auto missing = runs_without_record(dir + "/results", {"silent", "crowd"});
        const std::string calls = read_file(dir + "/hosts/calls");
        const std::string joblog = read_file(dir + "/results/joblog.txt");
        if (c.all_done) {
            EXPECT_EQ(status, 0) << said;
            EXPECT_TRUE(missing.empty()) << said;
        } else {
            EXPECT_EQ(status, 1) << said;
            ASSERT_FALSE(missing.empty());
            EXPECT_NE(said.find("pack2opb-campaign: " + std::to_string(missing.size()) +
                                " runs left no result"),
                      std::string::npos)
                << said;
        }
        if (std::string(c.setup).find("down") != std::string::npos) {
            EXPECT_EQ(said, "pack2opb-campaign: machine m1 (line 1) does not answer, its runs "
                            "go to the others: ssh: connect to host m1 port 22: Connection "
                            "refused\n");
            // Tried once, by the check, and never again.
            EXPECT_EQ(occurrences(calls, "m1 down\n"), 1) << calls;
            EXPECT_EQ(joblog.find(" m1\t"), std::string::npos) << joblog;
            EXPECT_EQ(calls.find("m1\n"), std::string::npos) << calls;
        } else {
            // Runs were sent to m1 once it had gone away: more calls failed
            // than the one that tried to remove its work folder.
            EXPECT_TRUE(exists(dir + "/hosts/m1.down"));
            EXPECT_GE(occurrences(calls, "m1 down\n"), 2) << calls;
            EXPECT_NE(calls.find("m1\n"), std::string::npos) << calls;
            if (c.all_done) {
                EXPECT_NE(joblog.find(" m1\t"), std::string::npos) << joblog;
            }
            EXPECT_NE(said.find("machine m1 does not answer: its folder pack2opb-campaign-"),
                      std::string::npos)
                << said;
        }
        // m2 is left as it was found, and so are TMPDIR and the scratch
        // folder, wherever it was.
        EXPECT_FALSE(exists(campaign_scratch(joblog))) << joblog;
        EXPECT_EQ(
            run_shell("find '" + dir + "/tmp' -mindepth 1; ls '" + dir + "/hosts/m2' 2>/dev/null",
                      &status),
            "");
        if (!HasFailure()) remove_folder(dir);
    }
}

// Ctrl-C midway: the runs that ended are kept, and the machine is left as
// it was found, though a run was going on it.
TEST(campaign_remote, an_interrupt_leaves_the_machines_as_they_were) {
    const scratch_folder scratch;
    const std::string dir = fresh_folder(scratch, "campaign-remote-interrupt");
    write_file(dir + "/machines", "2/m1\n");
    int status = 0;
    run_shell("cp '" + solvers + "/stubborn' '" + dir + "/stubborn-here'", &status);
    const std::string said = run_shell(
        "cd '" + dir + "' || exit; PARALLEL_SSH='" + solvers + "/ssh' STAND_IN_HOSTS='" + dir +
            "/hosts' TMPDIR='" + dir + "/tmp' setsid " + campaign_bin +
            " -t 60 -o results --sshloginfile machines -s 'silent=" + solvers +
            "/silent {model}' -s 'stubborn=" + dir + "/stubborn-here {model}' " + fixtures +
            "/campaign/two_bins.txt > said 2>&1 & pid=$!; "
            "for k in $(seq 300); do [ -f results/runs/silent/two_bins/run ] && "
            "pgrep -f '" +
            dir +
            "/stubborn-her[e]' > /dev/null && break; sleep 0.1; done; "
            "kill -INT -$pid; wait $pid; echo \"exit $?\"; cat said",
        &status);
    EXPECT_EQ(said, "exit 130\npack2opb-campaign: interrupted: the runs that ended are kept; "
                    "--resume runs the rest\n");
    EXPECT_TRUE(exists(dir + "/results/runs/silent/two_bins/run"));
    EXPECT_FALSE(exists(dir + "/results/runs/stubborn/two_bins/run"));
    EXPECT_NE(read_file(dir + "/hosts/calls").find("m1\n"), std::string::npos);
    EXPECT_EQ(run_shell("find '" + dir + "/hosts/m1' '" + dir + "/tmp' -mindepth 1", &status), "");
    EXPECT_FALSE(exists(campaign_scratch(read_file(dir + "/results/joblog.txt"))));
    // The run that was going goes on until its worker's limit, in a
    // process group of its own that a stand-in machine shares with this one
    // (on a real machine, GNU parallel's remote side ends it when ssh goes):
    // the test's own copy of the solver, and its worker, are ended here.
    run_shell("for p in $(pgrep -f '" + dir + "/stubborn-her[e]'); do kill -KILL $p; done",
              &status);
    if (!HasFailure()) remove_folder(dir);
}

// An sshd of the test's own on 127.0.0.1, which lets root in with a key of
// the test's own; stopped when the test ends, however it ends.
struct local_sshd {
    std::string dir;
    std::string pid;
    bool made_run_dir = false;
    ~local_sshd() {
        int status = 0;
        if (!pid.empty())
            run_shell("kill " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.1; done",
                      &status);
        if (made_run_dir) rmdir("/run/sshd");
    }
};

// A TCP port on 127.0.0.1 that nothing listens on now.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Starts the sshd, with its keys and its configuration and the client's in
// dir; "" when it runs, else why it cannot.
std::string start_sshd(local_sshd& d, const std::string& dir) {
    if (geteuid() != 0) return "the test logs in as root, and sshd lets root in only as root";
    if (access("/usr/sbin/sshd", X_OK) != 0) return "openssh-server is not installed";
    const int port = free_port();
    if (port == 0) return "no free port on 127.0.0.1";
    int status = 0;
    run_shell("cd '" + dir +
                  "' && ssh-keygen -q -t ed25519 -N '' -f host_key && "
                  "ssh-keygen -q -t ed25519 -N '' -f client_key && "
                  "cp client_key.pub authorized_keys",
              &status);
    if (status != 0) return "ssh-keygen failed";
    const std::string p = std::to_string(port);
    write_file(dir + "/sshd_config",
               "Port " + p + "\nListenAddress 127.0.0.1\nHostKey " + dir +
                   "/host_key\nAuthorizedKeysFile " + dir + "/authorized_keys\nPidFile " + dir +
                   "/sshd.pid\nPermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                   "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n");
    write_file(dir + "/ssh_config", "Host *\n  Port " + p + "\n  IdentityFile " + dir +
                                        "/client_key\n  StrictHostKeyChecking no\n"
                                        "  UserKnownHostsFile " +
                                        dir + "/known_hosts\n  BatchMode yes\n");
    // Where sshd drops its privileges; made by the system's service, if any.
    d.made_run_dir = mkdir("/run/sshd", 0755) == 0;
    const std::string said = run_shell(
        "/usr/sbin/sshd -f '" + dir + "/sshd_config' -E '" + dir + "/sshd.log' 2>&1", &status);
    if (status != 0) return "sshd did not start: " + said;
    for (int k = 0; k < 100 && d.pid.empty(); ++k) {
        if (exists(dir + "/sshd.pid")) d.pid = read_file(dir + "/sshd.pid");
        while (!d.pid.empty() && d.pid.back() == '\n') d.pid.pop_back();
        if (d.pid.empty()) usleep(100 * 1000);
    }
    if (d.pid.empty()) return "sshd wrote no pid file";
    run_shell("ssh -F '" + dir + "/ssh_config' root@127.0.0.1 true 2>&1", &status);
    if (status != 0) return "no login through the sshd: " + read_file(dir + "/sshd.log");
    return "";
}

// The names in root's home that look like a campaign's work folder.
std::string work_folders_at_home() {
    const passwd* root = getpwuid(0);
    return work_folders_in(root ? root->pw_dir : "/root");
}

// Over a real ssh: the programs and the instances sent once, every run
// back with its files, one connection for everything, and the machine left
// as it was found.
TEST(campaign_remote, over_a_real_sshd_on_this_machine) {
    const scratch_folder scratch;
    const std::string dir = fresh_folder(scratch, "campaign-sshd");
    local_sshd d;
    const std::string why = start_sshd(d, dir);
    if (!why.empty()) {
        remove_folder(dir);
        GTEST_SKIP() << why;
    }
    const int logins_before = occurrences(read_file(dir + "/sshd.log"), "Accepted publickey");
    const std::string home_before = work_folders_at_home();
    write_file(dir + "/machines", "2/ssh -F " + dir + "/ssh_config root@127.0.0.1\n");
    int status = 0;
    const std::string said =
        run_shell("cd '" + dir + "' && TMPDIR='" + dir + "/tmp' " + campaign_bin +
                      " -t 10 -o results --sshloginfile machines -s clasp "
                      "-s 'silent=" +
                      solvers + "/silent {model}'" + all_instances() + " 2>&1",
                  &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "");
    for (const char* s : {"clasp", "silent"})
        for (const char* i : instance_names)
            for (const char* f : {"answer", "solver.err", "decode.json", "decode.err", "run"})
                EXPECT_TRUE(exists(dir + "/results/runs/" + s + "/" + i + "/" + f))
                    << s << " " << i << " " << f;
    EXPECT_NE(read_file(dir + "/results/runs/clasp/two_bins/decode.json").find("\"outcome\""),
              std::string::npos);
    // The check's login was the one login: every run, every copy and the
    // cleanup went through its connection.
    EXPECT_EQ(occurrences(read_file(dir + "/sshd.log"), "Accepted publickey") - logins_before, 1)
        << read_file(dir + "/sshd.log");
    EXPECT_EQ(work_folders_at_home(), home_before);
    const std::string joblog = read_file(dir + "/results/joblog.txt");
    EXPECT_FALSE(exists(campaign_scratch(joblog))) << joblog;
    EXPECT_EQ(run_shell("find '" + dir + "/tmp' -mindepth 1", &status), "");
    if (!HasFailure()) remove_folder(dir);
}

TEST(campaign_remote, the_slots_are_each_lines_count_or_minus_j) {
    const scratch_folder scratch;
    const std::string dir = fresh_folder(scratch, "campaign-slots");
    const std::string file = dir + "/machines";
    write_file(file, "2/m1\nm2\n5/:\n");
    EXPECT_EQ(machine_slots(file, 0, 4), 2 + 4 + 5);
    EXPECT_EQ(machine_slots(file, 3, 4), 3 * 3);
    remove_folder(dir);
}

} // namespace
