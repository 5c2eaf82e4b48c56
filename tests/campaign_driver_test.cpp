// The campaign's driver piece by piece: the names it refuses, the solvers'
// paths made absolute, the job description, the folder's lock, the
// campaign's record and what a resume must share with it, the machines
// that ran the runs, the options.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "campaign/campaign_record.hpp"
#include "campaign/checks.hpp"
#include "campaign/files.hpp"
#include "campaign/folder_lock.hpp"
#include "campaign/job.hpp"
#include "campaign/limits.hpp"
#include "campaign/machine_file.hpp"
#include "campaign/options.hpp"
#include "campaign/run_one.hpp"
#include "campaign/run_rows.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

// The line's tab-separated columns, its line end dropped.
std::vector<std::string> columns_of(const std::string& line) {
    // Starting with one empty column keeps empty fields in their places: "a\t\tb\n" gives "a", ""
    // and "b", and a trailing tab gives a last empty column. The last character is dropped unseen,
    // so a caller checks first that it is a line feed.
    std::vector<std::string> out(1);
    for (char c : line.substr(0, line.size() - 1)) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// What GNU parallel makes of text: each {N} replaced by column N.
std::string substituted(std::string text, const std::vector<std::string>& columns) {
    // Columns count from 1 in the placeholders and from 0 in the vector, hence columns[n - 1]. The
    // unsigned n stops at 1, so it never wraps below zero.
    for (std::size_t n = columns.size(); n >= 1; --n) {
        const std::string p = "{" + std::to_string(n) + "}";
        // Each search begins again at the start of the text, so a column whose value held its own
        // {N} would be replaced for ever. Names in braces such as {model} and {limit} match no
        // number and pass through untouched.
        for (std::size_t at; (at = text.find(p)) != std::string::npos;)
            text.replace(at, p.size(), columns[n - 1]);
    }
    return text;
}

} // namespace

// An empty answer from name_refusal means the name is accepted. The rule looks at the stem as well
// as the base: "..txt" has the stem "." and "...txt" the stem "..", which as folder names would
// mean the folder itself and its parent.
TEST(campaign_names, refused_or_carried_exactly) {
    const struct {
        const char* base;
        bool refused;
        const char* reason; // a piece of the message
    } cases[] = {
        {"..txt", true, "'.', names no folder"},
        {"...txt", true, "'..', names no folder"},
        {".txt", false, ""}, // a dot file: its name is the whole base
        {"a..txt", false, ""},
        {" x.txt", true, "begins or ends with a blank"},
        {"x .txt", true, "begins or ends with a blank"},
        {"x y.txt", false, ""},
        {"a,b.txt", true, "holds a comma"},
        {"a;b.txt", false, ""},
        {"=cmd.txt", true, "begins with '='"},
        {"+1.txt", true, "begins with '+'"},
        {"-a.txt", true, "begins with '-'"},
        {"@x.txt", true, "begins with '@'"},
        {"a=b+c-d@e.txt", false, ""},
        {"a\x01.txt", true, "control character"},
        {"a\x7f.txt", true, "control character"},
        {"\xff.txt", true, "not UTF-8"},
        {"\xc3.txt", true, "not UTF-8"},         // a sequence cut short
        {"\xc0\xaf.txt", true, "not UTF-8"},     // an overlong "/"
        {"\xed\xa0\x80.txt", true, "not UTF-8"}, // a surrogate
        {"caf\xc3\xa9.txt", false, ""},
        {"\xf0\x9f\x93\xa6.txt", false, ""}, // U+1F4E6, four bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        const std::string base = c.base;
        const std::string why = name_refusal(base, stem(base));
        EXPECT_EQ(!why.empty(), c.refused) << why;
        // For an accepted row the reason is "", which find meets at position 0, so this check
        // passes by itself and the one above decides. For a refused row it makes sure the name
        // fell to the intended rule and not to another.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(campaign_names, instances_checked_by_file_and_name) {
    const scratch_folder scratch;
    const std::string dir = scratch.path;
    // The file with a comma does exist, so its refusal below comes from its name and not from a
    // missing file.
    for (const char* name : {"a.txt", "b.txt", "a,b.txt"}) write_file(dir + "/" + name, "1 1\n");
    int status = 0;
    // The copy has another path but the same stem, a, which is what the duplicate check compares:
    // two files that differ by folder alone would share one instance name.
    run_shell("mkdir -p '" + dir + "/other' && cp '" + dir + "/a.txt' '" + dir + "/other/'",
              &status);
    const struct {
        std::vector<std::string> files;
        std::string error; // "" when accepted
    } cases[] = {
        {{"a.txt", "b.txt"}, ""},
        {{"a.txt", "none.txt"}, "instance none.txt: no such file"},
        {{"a.txt", "other/a.txt"},
         "instances a.txt and other/a.txt have the same name, a: rename one"},
        {{"a,b.txt"},
         "instance a,b.txt: its name holds a comma, which parts a solver's arguments and "
         "runs.csv's "
         "fields: rename it"},
    };
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // The table's files are relative, so the scratch folder has to be the working directory while
    // they are checked. The old directory is restored at the end because it belongs to the whole
    // process and later tests run in it.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const auto& c : cases) {
        std::vector<instance_entry> found;
        std::string error;
        EXPECT_EQ(check_instances(c.files, found, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            // Stops the test on a wrong count, since found[1] is read next. The order checked is
            // that of the arguments: b.txt was given second and is found second.
            ASSERT_EQ(found.size(), 2u);
            EXPECT_EQ(found[1].base, "b.txt");
            EXPECT_EQ(found[1].name, "b");
        }
    }
    ASSERT_EQ(chdir(here), 0);
}

// What counts as the program is the first word after any VAR=value settings. With a slash in it,
// it is resolved against the given folder and must be executable there; without one it is left for
// PATH. The rest of the command, leading blanks included, stays as written.
TEST(campaign_solvers, a_relative_program_made_absolute) {
    const scratch_folder scratch;
    const std::string dir = scratch.path;
    int status = 0;
    // Makes two files that differ in what matters here: run.sh has its execute bit and plain has
    // not, so "./plain" is refused although it exists. The doubled backslash leaves \n for the
    // shell's printf to turn into a line feed.
    run_shell("mkdir -p '" + dir + "/s' && printf '#!/bin/sh\\n' > '" + dir +
                  "/s/run.sh' && chmod +x '" + dir + "/s/run.sh' && touch '" + dir + "/plain'",
              &status);
    const struct {
        std::string command;
        bool ok;
        std::string made; // the command after, or the error
    } cases[] = {
        {"./s/run.sh {model}", true, dir + "/s/run.sh {model}"},
        {"s/run.sh -x {model}", true, dir + "/s/run.sh -x {model}"},
        {"  LC_ALL=C ./s/run.sh {model}", true, "  LC_ALL=C " + dir + "/s/run.sh {model}"},
        {"/bin/true {model}", true, "/bin/true {model}"}, // absolute already
        {"clasp {model}", true, "clasp {model}"},         // looked for in PATH
        {"./s/none.sh {model}", false, "solver 'p': ./s/none.sh is no program in " + dir},
        {"./plain {model}", false, "solver 'p': ./plain is no program in " + dir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        solver s{"p", c.command};
        std::string error;
        EXPECT_EQ(absolute_program(s, dir, error), c.ok);
        // The column made serves both outcomes: the rewritten command when accepted, the message
        // when refused.
        EXPECT_EQ(c.ok ? s.command : error, c.made);
    }
}

// Follows one run the whole way round: run_request to job_line, the line split into columns, the
// columns put into worker_command's placeholders, and the resulting arguments read by parse_job. A
// column added or moved in one of these and not in the others breaks the comparison at the end.
TEST(campaign_job, one_table_for_the_line_the_placeholders_and_the_worker) {
    run_request q;
    // The blank, the quote and, in the command below, the pipe and braces are there because they
    // mean something to a shell. They must arrive as plain text, with tabs alone parting the
    // columns.
    q.instance_file = "instances/a b's.txt";
    q.instance = "a b's";
    q.s = {"my-solver", "run --limit {limit} {model} | tee x"};
    q.limit = 300;
    q.shared_runs = 2;
    q.memory_limit_mib = 4096;
    const std::string line = job_line(q);
    ASSERT_EQ(line.back(), '\n');
    const std::vector<std::string> columns = columns_of(line);
    ASSERT_EQ(columns.size(), 7u);
    // The enum's value is used as a zero-based index into the line, so the enumerators must stay
    // in the order in which job_line writes its columns.
    EXPECT_EQ(columns[static_cast<int>(job_column::solver)], "my-solver");
    EXPECT_EQ(columns[static_cast<int>(job_column::memory_mib)], "4096");
    // The worker's arguments as GNU parallel fills them from the line.
    const std::vector<std::string> command = worker_command("bin/pack2opb-campaign");
    // The program and --run come first, then one argument for each column: 2 + 7 = 9. The loop
    // below therefore starts at 2.
    ASSERT_EQ(command.size(), 2 + columns.size());
    EXPECT_EQ(command[1], "--run");
    std::vector<std::string> args;
    for (std::size_t k = 2; k < command.size(); ++k)
        args.push_back(substituted(command[k], columns));
    run_request back;
    std::string error;
    ASSERT_TRUE(parse_job(args, back, error)) << error;
    EXPECT_EQ(back.instance_file, q.instance_file);
    EXPECT_EQ(back.instance, q.instance);
    EXPECT_EQ(back.s.name, q.s.name);
    EXPECT_EQ(back.s.command, q.s.command);
    EXPECT_EQ(back.limit, 300);
    EXPECT_EQ(back.shared_runs, 2);
    EXPECT_EQ(back.memory_limit_mib, 4096);
    // What comes back from another machine is the run's own folder.
    EXPECT_EQ(substituted(returned_folder(), columns), run_folder(q.s.name, q.instance));
    // A placeholder counts from 1 where the enum counts from 0, so the number in the braces must
    // be one above the enumerator for the right column to come back.
    EXPECT_EQ(substituted(placeholder(job_column::instance_file), columns), q.instance_file);
}

// Zero is accepted for SHARED_RUNS and MEMORY_MIB but not for LIMIT. Each bad row spoils one
// argument of a good list, so the refusal can come from that argument alone.
TEST(campaign_job, the_worker_refuses_what_no_campaign_writes) {
    const std::vector<std::string> good = {
        "instances/a.txt", "a", "clasp", "clasp {model}", "60", "0", "0"};
    run_request q;
    std::string error;
    ASSERT_TRUE(parse_job(good, q, error)) << error;
    EXPECT_EQ(q.shared_runs, 0);
    EXPECT_EQ(q.memory_limit_mib, 0);
    const struct {
        std::size_t column;
        const char* value; // nullptr: the column left out
        const char* said;
    } cases[] = {
        {4, "0", "LIMIT is '0'"}, // a limit must be above 0
        {4, "1m", "LIMIT is '1m'"},    {5, "-1", "SHARED_RUNS is '-1'"},
        {6, "x", "MEMORY_MIB is 'x'"}, {6, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = good;
        // A null value drops the last argument whatever the row's column says, leaving six where
        // seven are needed. Its empty text then matches any message, so the usage line checked
        // below is what counts.
        if (c.value)
            args[c.column] = c.value;
        else
            args.pop_back();
        EXPECT_FALSE(parse_job(args, q, error));
        // rfind with position 0 tries a match at the very start and nowhere else, so this asks
        // whether the message begins with the usage line.
        EXPECT_EQ(error.rfind("--run needs INSTANCE_FILE INSTANCE SOLVER COMMAND LIMIT "
                              "SHARED_RUNS MEMORY_MIB",
                              0),
                  0u)
            << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
}

// All the locks here are taken by one process and must still shut each other out. That needs a
// lock tied to the open file, as flock's is; one owned by the process, as fcntl's record locks
// are, would let the second in.
TEST(campaign_lock, held_refused_shared_and_taken_over) {
    const scratch_folder scratch;
    const std::string dir = scratch.path;
    const lock_holder me{"host-a", 1234, 0, "2026-12-18T05:00:00Z"};
    folder_lock first, second;
    lock_holder previous;
    std::string error;
    ASSERT_EQ(take_lock(dir, false, me, first, previous, error), lock_result::taken) << error;
    EXPECT_EQ(read_file(dir + "/campaign.lock"),
              "host\thost-a\npid\t1234\nparallel_session\t0\nstarted\t2026-12-18T05:00:00Z\n");
    // The holder's session is not known when the lock is taken, so it starts at 0 and is written
    // in later. The refusals below must then report 5678, which shows that they read the file
    // afresh.
    first.holder.parallel_session = 5678;
    update_lock(first);
    // Another campaign, or a task, is refused while it is held, and told by whom.
    for (bool shared : {false, true}) {
        EXPECT_EQ(take_lock(dir, shared, me, second, previous, error), lock_result::in_use);
        EXPECT_EQ(error, dir + " is in use by the campaign of process 1234 on host host-a, started "
                               "2026-12-18T05:00:00Z");
        EXPECT_EQ(previous.parallel_session, 5678);
    }
    release_lock(first);
    // A release empties the lines. Lines found in a file that nobody has locked therefore mean a
    // holder that ended without releasing, which the last part of the test relies on.
    EXPECT_EQ(read_file(dir + "/campaign.lock"), "");
    // Tasks share it, and keep a campaign out meanwhile.
    folder_lock task1, task2;
    ASSERT_EQ(take_lock(dir, true, me, task1, previous, error), lock_result::taken);
    ASSERT_EQ(take_lock(dir, true, me, task2, previous, error), lock_result::taken);
    // One exclusive request against two shared holders. The message names no process, unlike the
    // one for a campaign, since several tasks may hold the folder at once.
    EXPECT_EQ(take_lock(dir, false, me, second, previous, error), lock_result::in_use);
    EXPECT_EQ(error, dir + " is in use by the tasks of a job array (--task)");
    release_lock(task1);
    release_lock(task2);
    EXPECT_EQ(read_file(dir + "/campaign.lock"), "");
    // A campaign that died left its lines but no lock: they are taken over,
    // and what they name is told to the new holder.
    write_file(dir + "/campaign.lock", lock_text({"host-b", 99, 4321, "then"}));
    ASSERT_EQ(take_lock(dir, false, me, second, previous, error), lock_result::taken) << error;
    EXPECT_EQ(previous.host, "host-b");
    EXPECT_EQ(previous.pid, 99);
    EXPECT_EQ(previous.parallel_session, 4321);
    // The old lines are replaced whole, so nothing of host-b is left. What they said survives in
    // previous, filled before the rewrite.
    EXPECT_EQ(read_file(dir + "/campaign.lock"), lock_text(me));
    release_lock(second);
}

TEST(campaign_lock, a_folder_that_cannot_hold_one) {
    folder_lock lock;
    lock_holder previous;
    std::string error;
    EXPECT_EQ(take_lock("/nonexistent/dir", false, {"h", 1, 0, "t"}, lock, previous, error),
              lock_result::failed);
    EXPECT_EQ(error, "cannot open /nonexistent/dir/campaign.lock: No such file or directory");
    // A descriptor of -1 marks a lock that is not held.
    EXPECT_EQ(lock.fd, -1);
}

namespace {

// Shared by several tests, whose expected messages repeat these values: 75 s, 2048 MiB, the names
// a and b and the clasp command. The second solver's command holds quotes, backslashes and a
// non-ASCII letter to try the JSON escapes.
campaign_settings some_settings() {
    campaign_settings s;
    s.limits = limits_for(75, 2048);
    s.solvers = {{"clasp", "clasp --time-limit={limit} {model}"},
                 {"odd", "sh -c \"echo \\\"{model}\\\" \\\\ caf\xc3\xa9\""}};
    s.instances = {{"a", "a.txt", std::string(64, 'a')}, {"b", "b.txt", std::string(64, 'b')}};
    return s;
}

} // namespace

TEST(campaign_record, written_and_read_back_with_the_campaigns) {
    const campaign_settings s = some_settings();
    campaign_session c;
    c.started = "2026-12-18T05:00:00Z";
    c.pid = 42;
    c.machine = {"h\"1", "CPU \\ 9", 8, 4, 16000, "Linux 6"};
    c.solver_versions = {"clasp version 3.3.5", ""};
    // The same session twice, as after a resume. Sessions come back as the very lines that were
    // written, not as parsed fields, so the two vectors can be compared directly.
    const std::vector<std::string> sessions = {session_line(s, c), session_line(s, c)};
    const std::string text = campaign_json(s, sessions);
    campaign_settings back;
    std::vector<std::string> sessions_back;
    ASSERT_TRUE(read_campaign_json(text, back, sessions_back)) << text;
    // An empty difference stands for equality, so this one call compares whatever a resume would
    // compare.
    EXPECT_EQ(settings_difference(s, back), "");
    // The grace follows from the limit: 75 s gives 7.5 s. A fraction is useful here, since a
    // reader that took whole numbers would return 7.
    EXPECT_EQ(back.limits.grace_s, 7.5);
    EXPECT_EQ(back.limits.memory_mib, 2048);
    ASSERT_EQ(back.solvers.size(), 2u);
    EXPECT_EQ(back.solvers[1].command, s.solvers[1].command);
    EXPECT_EQ(back.instances[1].file, "b.txt");
    EXPECT_EQ(sessions_back, sessions);
    EXPECT_NE(text.find("\"grace_s\": 7.5,"), std::string::npos) << text;
    EXPECT_NE(sessions[0].find("\"host\": \"h\\\"1\", \"cpu\": \"CPU \\\\ 9\""), std::string::npos)
        << sessions[0];
    EXPECT_NE(sessions[0].find("\"solver_versions\": {\"clasp\": \"clasp version 3.3.5\", "
                               "\"odd\": \"\"}"),
              std::string::npos)
        << sessions[0];
    // What is not a document of its own is refused.
    for (const std::string& bad : {std::string(""), std::string("{}\n"),
                                   text.substr(0, text.find("\"solvers\"")) + "\"x\": [\n"}) {
        // The last of the three texts is cut before its solvers and ends inside a list that is
        // opened and never closed, as a half-written file might. It must be refused and not read
        // as a campaign with no solvers.
        EXPECT_FALSE(read_campaign_json(bad, back, sessions_back)) << bad;
    }
}

TEST(campaign_machines, a_runs_machine_file_written_and_read_back) {
    // Tabs, line feeds and backslashes in a value come back as they were.
    const machine_facts odd = {"h\t1", "CPU \\ 9\nx", 8, 4, 16000, "Linux 6.1 #1 SMP x86_64"};
    // One machine made up to hold the awkward characters, and the one the test runs on, whose real
    // values must survive as well.
    for (const machine_facts& m : {odd, this_machine()}) {
        SCOPED_TRACE(m.host);
        machine_facts back;
        ASSERT_TRUE(parse_machine_file(machine_file_text(m), back));
        EXPECT_EQ(back.host, m.host);
        EXPECT_EQ(back.cpu, m.cpu);
        EXPECT_EQ(back.cores, m.cores);
        EXPECT_EQ(back.usable_cores, m.usable_cores);
        EXPECT_EQ(back.memory_mib, m.memory_mib);
        EXPECT_EQ(back.kernel, m.kernel);
    }
    const std::string good = machine_file_text(odd);
    // Takes the text up to the end of the cpu line. A tab parts key from value and a line feed
    // ends a fact, so both are escaped inside values; the backslash is doubled so that the escapes
    // can be undone.
    EXPECT_EQ(good.substr(0, good.find('\n', good.find("cpu"))),
              "host\th\\t1\ncpu\tCPU \\\\ 9\\nx");
    machine_facts back;
    EXPECT_TRUE(parse_machine_file(good + "gpu\tnone\n", back)); // a fact of a later version
    // The text before the first "cores". Used alone it lacks the facts that follow; in a later row
    // it gets a cores line that is no number, with the rest taken from "\nusable" on.
    const std::string cut_at_cores = good.substr(0, good.find("cores"));
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"empty", ""},
        {"cut short", cut_at_cores},
        {"without its last line feed", good.substr(0, good.size() - 1)},
        {"cores not a number", cut_at_cores + "cores\teight" + good.substr(good.find("\nusable"))},
        {"a line without a tab", good + "stray\n"},
        {"no host", "host\t" + good.substr(good.find('\n'))},
    };
    for (const auto& r : refused) EXPECT_FALSE(parse_machine_file(r.text, back)) << r.what;
}

TEST(campaign_machines, counted_by_host_over_the_complete_runs) {
    const scratch_folder scratch;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // run_folder gives a relative path and gather_records takes no folder, so both work from the
    // current directory.
    ASSERT_EQ(chdir(scratch.path.c_str()), 0);
    const machine_facts a = {"a", "CPU A", 8, 8, 16000, "Linux 6.1"};
    const machine_facts b = {"b", "CPU B", 64, 4, 256000, "Linux 5.10"};
    const struct {
        const char* solver;
        const char* instance;
        const char* record_host; // "" for no record: the run is not complete
        const machine_facts* machine;
    } runs[] = {
        {"s", "i1", "b", &b},
        // A record of an earlier version, without a machine file.
        {"s", "i2", "a", nullptr},
        {"s", "i3", "a", &a},
        {"t", "i1", "b", &b},
        {"t", "i2", "c", nullptr},
        // A run that did not end: its machine file and no record.
        {"t", "i3", "", &a},
    };
    for (const auto& r : runs) {
        const std::string folder = run_folder(r.solver, r.instance);
        ASSERT_TRUE(make_dirs(folder));
        if (r.machine) {
            ASSERT_TRUE(write_atomically(folder + "/machine", machine_file_text(*r.machine)));
        }
        run_record rec;
        rec.solver = r.solver;
        rec.instance = r.instance;
        rec.host = r.record_host;
        // The record is what makes a run complete. Without it the folder stays, perhaps with a
        // machine file, as a run that was cut off leaves it.
        if (*r.record_host) {
            ASSERT_TRUE(write_atomically(folder + "/run", record_text(rec)));
        }
    }
    const std::vector<machine_runs> found = machines_of(gather_records());
    ASSERT_EQ(chdir(here), 0);
    ASSERT_EQ(found.size(), 3u);
    // Hosts come out sorted by name: the first run written is b's, yet a leads. Its earlier run,
    // i2, has no machine file, so the facts have to be taken from i3.
    EXPECT_EQ(found[0].machine.host, "a");
    EXPECT_EQ(found[0].machine.cpu, "CPU A"); // from the run that has its file
    EXPECT_EQ(found[0].machine.kernel, "Linux 6.1");
    // Runs i2 and i3 of s. The run i3 of t also names a in its machine file but has no record;
    // counting machine files instead of records would miss i2 and take this one in.
    EXPECT_EQ(found[0].runs, 2);
    EXPECT_EQ(found[1].machine.host, "b");
    EXPECT_EQ(found[1].machine.cores, 64);
    EXPECT_EQ(found[1].machine.memory_mib, 256000);
    EXPECT_EQ(found[1].runs, 2);
    EXPECT_EQ(found[2].machine.host, "c"); // known by its record alone
    EXPECT_EQ(found[2].machine.cpu, "");
    EXPECT_EQ(found[2].machine.cores, 0);
    EXPECT_EQ(found[2].runs, 1);

    // In campaign.json, a line each, which a resume reads past: they are
    // not settings.
    const campaign_settings s = some_settings();
    campaign_session c;
    c.machine = a;
    const std::vector<std::string> sessions = {session_line(s, c)};
    const std::string text = campaign_json(s, sessions, found);
    EXPECT_NE(text.find("  ],\n  \"machines\": [\n    {\"host\": \"a\", \"cpu\": \"CPU A\", "
                        "\"cores\": 8, \"memory_mib\": 16000, \"kernel\": \"Linux 6.1\", "
                        "\"runs\": 2},\n    {\"host\": \"b\""),
              std::string::npos)
        << text;
    const std::string end = "\"runs\": 1}\n  ]\n}\n";
    // Pins the end of the document: no comma after the last machine, and the list and the object
    // both closed.
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // Read with the machines and with an empty list, since a resume must find the same settings
    // and sessions either way.
    for (const std::vector<machine_runs>& machines : {found, std::vector<machine_runs>()}) {
        campaign_settings back;
        std::vector<std::string> sessions_back;
        ASSERT_TRUE(read_campaign_json(campaign_json(s, sessions, machines), back, sessions_back));
        EXPECT_EQ(settings_difference(s, back), "");
        EXPECT_EQ(sessions_back, sessions);
    }
}

// The first argument of settings_difference is spoken of as "there", the second as "here". The
// comparison is in order, so the same two solvers swapped count as a difference.
TEST(campaign_record, what_a_resume_must_share) {
    const campaign_settings was = some_settings();
    const struct {
        const char* what;
        void (*change)(campaign_settings&);
        const char* said;
    } cases[] = {
        {"the time limit", [](campaign_settings& s) { s.limits = limits_for(50, 2048); },
         "the time limit is 75 s there, 50 s here"},
        {"the memory limit", [](campaign_settings& s) { s.limits.memory_mib = 0; },
         "the memory limit is 2048 MiB there, 0 MiB here"},
        {"a solver's command", [](campaign_settings& s) { s.solvers[0].command = "clasp {model}"; },
         "solver 'clasp' runs 'clasp --time-limit={limit} {model}' there, 'clasp {model}' here"},
        {"a solver fewer", [](campaign_settings& s) { s.solvers.pop_back(); },
         "the solvers are clasp, odd there, clasp here"},
        {"the solvers' order", [](campaign_settings& s) { std::swap(s.solvers[0], s.solvers[1]); },
         "the solvers are clasp, odd there, odd, clasp here"},
        {"an instance more",
         [](campaign_settings& s) {
             s.instances.push_back({"c", "c.txt", "c"});
         },
         "the instances are a, b there, a, b, c here"},
        {"an instance changed", [](campaign_settings& s) { s.instances[1].sha256[63] = 'c'; },
         "instance b is not the one there (its SHA-256 differs)"},
        {"nothing", [](campaign_settings&) {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row, so that one row's change does not carry into the next and
        // hide behind an earlier difference.
        campaign_settings now = was;
        c.change(now);
        EXPECT_EQ(settings_difference(was, now), c.said);
    }
}

TEST(campaign_record, checksums_by_sha256sum) {
    const scratch_folder scratch;
    const std::string dir = scratch.path;
    write_file(dir + "/abc", "abc");
    // sha256sum puts a backslash before the checksum when it has to escape the file's name, as it
    // does for this one. The sum handed back must be the 64 digits without it.
    write_file(dir + "/back\\slash", "");
    std::vector<std::string> sums;
    std::string error;
    ASSERT_TRUE(sha256_of({dir + "/abc", dir + "/back\\slash"}, sums, error)) << error;
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0], "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sums[1], "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // One unreadable file fails the whole call, even though the other could be summed.
    EXPECT_FALSE(sha256_of({dir + "/abc", dir + "/none"}, sums, error));
    EXPECT_EQ(error, "sha256sum could not read the instances (coreutils has it)");
}

TEST(campaign_options, the_new_options_and_the_limits_in_the_usage) {
    const struct {
        std::vector<std::string> args;
        std::string error; // "" when accepted
    } cases[] = {
        {{"-m", "512", "--count", "--plot-log", "-s", "clasp", "a.txt"}, ""},
        {{"-m", "0", "-s", "clasp", "a.txt"}, "option -m needs a whole number above 0, not '0'"},
        {{"--count", "--task", "2", "-s", "clasp", "a.txt"},
         "--count and --task do not go together"},
        {{"-m"}, "option -m needs a value"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("pack2opb-campaign")};
        // argv wants char* as main gets it, hence the casts. The pointers lead into the row's own
        // strings, which outlive the call.
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        options opt;
        std::string error;
        EXPECT_EQ(parse_arguments(static_cast<int>(argv.size()), argv.data(), opt, error),
                  c.error.empty());
        EXPECT_EQ(error, c.error);
        // These values belong to the one accepted row; another accepted row with other options
        // would need its own.
        if (c.error.empty()) {
            EXPECT_EQ(opt.memory_mib, 512);
            EXPECT_TRUE(opt.count);
            EXPECT_TRUE(opt.plot_log);
            EXPECT_FALSE(opt.resume);
        }
    }
    const std::string help = help_text();
    // The seconds are built from the constants, so the usage text has to change with them. The
    // casts keep to_string from printing a floating-point value with six decimals.
    EXPECT_NE(help.find("(at least " + std::to_string(static_cast<int>(min_grace_s)) +
                        " s) gets TERM, then KILL " +
                        std::to_string(static_cast<int>(kill_delay_s)) + " s on"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("--task K"), std::string::npos);
    EXPECT_NE(help.find("--count"), std::string::npos);
}
