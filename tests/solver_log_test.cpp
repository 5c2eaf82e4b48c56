// pack2opb-decode on answers as real solver runs leave them: messages of the
// solver and its runtime merged in from standard error, values given under
// any status, answers meant for another instance, and the faults of reading
// and writing, mostly on the decoder's fixture (see decode_fixture.hpp).

#include <gtest/gtest.h>

#include <dirent.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>

#include "decode_fixture.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

// Pasted unquoted into a shell command below, so the path must not contain spaces or characters
// special to the shell.
const std::string generator = GEN_INSTANCE_BIN;

// A final newline adds no empty entry: "a\nb\n" gives two lines, and empty text gives none. Tests
// below rely on this when they count messages.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each answer is decoded twice, as text and as JSON. The text run is compared in full, so a second
// note about the same skipped lines would fail the test.
TEST(solver_logs, merged_messages_are_skipped_and_noted_once) {
    const struct {
        const char* name;
        std::string answer;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"clasp interrupted by its time limit, standard error merged",
         "c clasp version 3.3.5\nc Reading from model.opb\nc Solving...\no 3\no 2\n"
         "*** Info : (clasp): INTERRUPTED by signal!\nc Answer: 2\n" +
             valid_values +
             "s SATISFIABLE\nc \nc TIME LIMIT     : 1\nc Models         : 2+\n"
             "c   Optimum      : unknown\n",
         0, valid_packing_for("SATISFIABLE"),
         "pack2opb-decode: standard input: skipped 1 line of no known kind, on line 6: '*** Info "
         ": (clasp): INTERRUPTED by signa...'\n"},
        {"sat4j with a JVM notice first, and tabs after c",
         "Picked up JAVA_TOOL_OPTIONS: -Xmx2g\nc SAT4J: a SATisfiability library for Java\n"
         "c java.vm.name\t\tOpenJDK 64-Bit Server VM\no 2\ns OPTIMUM FOUND\n" +
             valid_values + "c Total wall clock time (in seconds) : 0.2\n",
         0, valid_packing_for("OPTIMUM FOUND"),
         "pack2opb-decode: standard input: skipped 1 line of no known kind, on line 1: 'Picked up "
         "JAVA_TOOL_OPTIONS: -Xmx2g'\n"},
        {"warnings between v lines, CRLF line ends",
         "s OPTIMUM FOUND\r\nv x1 x2 -x3 x4 x5\r\n*** Warn : (clasp): low memory\r\nv -x6 -x7 "
         "-x8 -x9 x10\r\nWARNING: an illegal reflective access\r\nv -x11 -x12 -x13 -x14 x15\r\n",
         0, valid_packing_for("OPTIMUM FOUND"),
         "pack2opb-decode: standard input: skipped 2 lines of no known kind, the first on line 3: "
         "'*** Warn : (clasp): low memory'\n"},
        {"a shell's message about a missing answer: no solver output",
         "cat: answer.txt: No such file or directory\n", 4,
         "the lower bound is 2 (the capacity bound)\n",
         "pack2opb-decode: standard input: skipped 1 line of no known kind, on line 1: 'cat: "
         "answer.txt: No such file or directo...'\n"
         "pack2opb-decode: standard input: the answer holds no solver output, no line of kind s, "
         "o or v: its line 1 is 'cat: answer.txt: No such file or directo...'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no answer operand the decoder reads the answer from standard input, which is why
        // the messages name that as the source.
        run_result r = run_program(decoder, {instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // The JSON document tells the same, in a field of its own.
        r = run_program(decoder, {"--json", instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        const nlohmann::json& skipped = doc["skipped_lines"];
        // Every case above has at least one line to skip, so zero would mean the field was not
        // filled in.
        EXPECT_GT(skipped["count"].get<int>(), 0);
        EXPECT_NE(c.err.find("line " + std::to_string(skipped["first_line"].get<int>()) + ": '" +
                             skipped["first_text"].get<std::string>()),
                  std::string::npos)
            << skipped;
        // A skipped line is a remark and must not be listed among the faults of the packing, not
        // even in the case that exits 4.
        for (const auto& line : doc["violations"])
            EXPECT_EQ(line.get<std::string>().find("skipped"), std::string::npos);
    }
}

// The values themselves decide the outcome: under UNKNOWN or UNSUPPORTED they are checked like any
// others. UNSATISFIABLE is the exception, because values contradict it.
TEST(solver_logs, values_count_whatever_the_status_but_unsatisfiable) {
    const struct {
        const char* name;
        std::string answer;
        // 0 is a valid packing, 1 a violated instance, 3 no packing from the solver and 4 a
        // malformed answer. Status 3 holds even where first fit finds a packing of its own.
        int status;
        const char* outcome;
        std::string out;
        // In the violating case x1 opens bin1 and x4 to x7 put all four items in it, giving the
        // second load of 23 against 20.
        std::string err;
    } cases[] = {
        {"UNKNOWN with valid values", "s UNKNOWN\n" + valid_values, 0, "valid",
         valid_packing_for("UNKNOWN") + "the solver did not claim this packing (s UNKNOWN)\n", ""},
        {"UNSUPPORTED with valid values", "s UNSUPPORTED\n" + valid_values, 0, "valid",
         valid_packing_for("UNSUPPORTED") +
             "the solver did not claim this packing (s UNSUPPORTED)\n",
         ""},
        {"UNKNOWN with violating values", "s UNKNOWN\nv x1 x4 x5 x6 x7\n", 1, "violations",
         "the lower bound is 2 (the capacity bound)\n",
         "pack2opb-decode: bin 'bin1' holds a second load of 23, more than its capacity 20\n"},
        {"UNKNOWN without values", "s UNKNOWN\n", 3, "no_solution",
         first_fit_packing + answered_note,
         "pack2opb-decode: the solver found no packing; first fit finds one with 2 bins\n"},
        {"UNSATISFIABLE with values", "s UNSATISFIABLE\n" + valid_values, 4, "malformed",
         "the lower bound is 2 (the capacity bound)\n",
         "pack2opb-decode: standard input: line 2: values on line 2 and 's UNSATISFIABLE' on "
         "line 1 contradict each other\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(decoder, {instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        r = run_program(decoder, {"--json", instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["outcome"], c.outcome);
        // Takes the status out of the answer's first line: in "s UNKNOWN\n" the newline is at
        // index 9, so 7 characters are taken from index 2. Each answer in the table must therefore
        // begin with its s line. The contradicted UNSATISFIABLE is reported too.
        EXPECT_EQ(doc["status"], c.answer.substr(2, c.answer.find('\n') - 2));
    }
}

// One fault per case, checked through both forms of output. The values are not judged here: the
// outcome is malformed, with its message in a field apart from the violations.
TEST(solver_logs, every_malformed_answer_exits_4_with_its_own_field) {
    const struct {
        const char* name;
        std::string answer;
        // Without the program name and the source, since the text form puts both in front and the
        // JSON form just the source.
        std::string message;
    } cases[] = {
        {"a malformed literal", "v x1 y2\n",
         "line 1: expected a literal such as x3 or -x3, found 'y2'"},
        {"a malformed objective", "o 2.5\n",
         "line 1: expected an objective value after 'o', found '2.5'"},
        {"an objective out of range", "o -99999999999999999999\n",
         "line 1: the objective value is out of range, found '-99999999999999999999'"},
        {"an unknown status", "s DONE\n", "line 1: unknown status 's DONE'"},
        {"differing statuses", "s SATISFIABLE\ns UNKNOWN\n",
         "line 2: status 's UNKNOWN' differs from 's SATISFIABLE' on line 1"},
        {"values with a claim of no solution", "v x1\ns UNSATISFIABLE\n",
         "line 2: values on line 1 and 's UNSATISFIABLE' on line 2 contradict each other"},
        {"a control byte in a line of no known kind", "ok\nbinary\x01 data\n" + valid_values,
         "line 2: expected a line of kind c, s, o or v, found 'binary\\x01 data'"},
        {"a status missing", "s\n", "line 1: expected a status after 's'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(decoder, {instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, 4);
        // The lower bound is still printed, but no packing follows it.
        EXPECT_EQ(r.out, "the lower bound is 2 (the capacity bound)\n");
        // A search rather than a comparison of the whole, which leaves room for other messages,
        // such as a note on the line "ok" that precedes the control byte.
        EXPECT_NE(r.err.find("pack2opb-decode: standard input: " + c.message + "\n"),
                  std::string::npos)
            << r.err;
        r = run_program(decoder, {"--json", instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, 4);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["outcome"], "malformed");
        EXPECT_EQ(doc["malformed"], "standard input: " + c.message);
        EXPECT_EQ(doc["violations"], nlohmann::json::array());
        // Null, not an empty array: there is no packing to describe, which differs from a packing
        // with no bins.
        EXPECT_TRUE(doc["bins"].is_null());
    }
}

// The names of the files in dir.
std::vector<std::string> files_in(const std::string& dir) {
    // The order is whatever readdir gives. A folder that cannot be opened gives an empty list,
    // just as an empty one does, so callers must have made the folder first.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        // Both "." and ".." are passed over so that an empty folder counts as empty. The name is
        // copied into a string because the entry may be overwritten by the next readdir and is
        // gone after closedir.
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The counts come from one variable for each bin, then one for each pair of bin and item: 40 + 40
// * 1000 = 40040, and 3 + 3 * 4 = 15.
TEST(solver_logs, another_instances_answer_is_named_as_such) {
    // A large instance (40 bins, 1000 items: 40040 variables) and the
    // fixture (15 variables), each decoded with the other's answer. Today's
    // reports would run to thousands of lines; each kind now lists ten, says
    // how many more, and one line names the likely cause. No temporary file
    // is made: TMPDIR points at an empty folder that must stay empty.
    const scratch_folder scratch;
    const std::string large = scratch.file("large.in");
    int status = 0;
    // The instance is written by the generator through a redirection. The assertion after it stops
    // the test if that failed, since the cases need both instances.
    run_shell(generator + " 40 1000 3 100 100 1 30 > " + large, &status);
    ASSERT_EQ(status, 0);
    std::string large_answer = "s SATISFIABLE\nv";
    // Every seventh variable is true and the rest are negated: " -x1" to " -x6", then " x7". All
    // literals are on the answer's second line, which the expected message names.
    for (int v = 1; v <= 40040; ++v) large_answer += (v % 7 ? " -x" : " x") + std::to_string(v);
    large_answer += "\n";
    const std::string tmp = scratch.file("empty-tmp");
    // Apart from the scratch folder itself, which already holds the instance and the answers and
    // so could not serve to show that nothing was added.
    mkdir(tmp.c_str(), 0700);
    const std::string answer_file = scratch.file("large.answer");
    write_file(answer_file, large_answer);
    const std::string small_answer_file = scratch.file("small.answer");
    write_file(small_answer_file, "s OPTIMUM FOUND\n" + valid_values);

    const struct {
        const char* name;
        std::string instance, answer;
        std::string hint;
        const char* counted; // the kind every literal or item falls in
        // 40040 - 15 = 40025 literals, x16 to x40040, are out of range, whatever their sign. The
        // other way round, x1 to x15 all fall among the 40 bin variables, so none of the 1000
        // items is placed.
        int count;
        int status; // 4 for names above the model's: the hint then comes first
        const char* outcome;
    } cases[] = {
        {"the large instance's answer against the fixture", instance_path, answer_file,
         "the answer names variables up to x40040 but the model of " + instance_path +
             " has 15 (3 bins, 4 items): is it the answer for another instance?",
         "out_of_range", 40040 - 15, 4, "malformed"},
        {"the fixture's answer against the large instance", large, small_answer_file,
         "the answer names variables up to x15 but the model of " + large +
             " has 40040 (40 bins, 1000 items): is it the answer for another instance?",
         "in_no_bin", 1000, 1, "violations"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The assignment in front of the command sets TMPDIR for the decoder alone. The test's own
        // environment, and so later scratch folders, are unaffected.
        const std::string command =
            "TMPDIR=" + tmp + " " + decoder + " " + c.instance + " " + c.answer;
        // The order of the redirections matters: standard error first joins the captured output,
        // then standard output is dropped. Reversed, both would be dropped.
        std::string err = run_shell(command + " 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, c.status);
        const std::vector<std::string> lines = lines_of(err);
        // A bound on the whole report rather than an exact length: without the cut, 1000 unplaced
        // items alone would exceed it.
        EXPECT_LE(lines.size(), 80u) << err.substr(0, 2000);
        ASSERT_FALSE(lines.empty());
        if (c.status == 4) {
            // The cause first and alone, then how many literals it takes.
            ASSERT_EQ(lines.size(), 2u) << err;
            EXPECT_EQ(lines[0], "pack2opb-decode: " + c.hint);
            EXPECT_EQ(lines[1], "pack2opb-decode: " + c.answer +
                                    ": 40025 literals are out of "
                                    "range 1 to 15, the first on line 2: x16");
        } else {
            // With violations the hint comes last, after the shortened lists, where a reader of a
            // terminal sees it. For a malformed answer it comes first.
            EXPECT_EQ(lines.back(), "pack2opb-decode: " + c.hint);
            EXPECT_NE(err.find(" more "), std::string::npos);
        }
        EXPECT_TRUE(files_in(tmp).empty());

        const std::string out = run_shell(command + " --json 2>/dev/null", &status);
        EXPECT_EQ(status, c.status);
        const nlohmann::json doc = nlohmann::json::parse(out);
        EXPECT_EQ(doc["outcome"], c.outcome);
        EXPECT_EQ(doc["hint"], c.hint);
        // The count covers every occurrence, although the list of violations checked next is cut
        // short. A program reading the JSON can still learn the true total.
        EXPECT_EQ(doc["violation_counts"][c.counted], c.count);
        EXPECT_LE(doc["violations"].size(), 80u);
        EXPECT_TRUE(files_in(tmp).empty());
    }
}

// The same hostile names go through messages, the printed packing and JSON, then similar bytes
// through an option and a file name, because each is quoted in a different place.
TEST(solver_logs, names_and_operands_never_steer_a_terminal) {
    // ESC, a C1 control as a raw byte (0x9b, CSI where bytes are Latin-1)
    // and as UTF-8 (U+009B), and the bidirectional overrides U+202E and
    // U+2066: shown as \xHH in text and messages, kept exact in JSON.
    const scratch_folder scratch;
    const std::string instance = scratch.file("steering.in");
    // The literal is split because a hex escape takes in all hex digits after it: "\x9b1m" would
    // be read as the escape \x9b1 and not as the byte 0x9b followed by "1m".
    const std::string bin = "b\x1b[2J\x9b"
                            "1m\xc2\x9b"
                            "2J";
    const std::string item = "i\xe2\x80\xae"
                             "gnp.exe\xe2\x81\xa6"
                             "x\xc3\xa9";
    // One bin with capacities 5 and 5 and one item with loads 1 and 9. The second load exceeds the
    // capacity, so both names appear in messages.
    write_file(instance, "1\n" + bin + " 5 5\n1\n" + item + " 1 9\n");
    const std::string bin_shown = "b\\x1b[2J\\x9b1m\\xc2\\x9b2J";
    // The last two bytes are an accented letter in UTF-8. It is printable and stays as it is, so
    // escaping everything outside ASCII would fail here.
    const std::string item_shown = "i\\xe2\\x80\\xaegnp.exe\\xe2\\x81\\xa6x\xc3\xa9";
    // The item fits in no bin, which is said first.
    const std::string unfit = "pack2opb-decode: item '" + item_shown + "' (1, 9) fits in no bin\n";
    // With one bin and one item, x1 is the bin and x2 the item in it. Here the item is placed and
    // overloads the bin; in the next run it is left out.
    run_result r = run_program(decoder, {instance}, "v x1 x2\n");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, unfit + "pack2opb-decode: bin '" + bin_shown +
                         "' holds a second load of 9, more than its capacity 5\n");
    r = run_program(decoder, {instance}, "v x1 -x2\n");
    EXPECT_EQ(r.err, unfit + "pack2opb-decode: item '" + item_shown + "' is in no bin\n");
    // The JSON document keeps the bytes that are UTF-8, escaped as JSON.
    write_file(instance, "1\n" + bin + " 5 9\n1\n" + item + " 1 9\n");
    r = run_program(decoder, {"--json", instance}, "v x1 x2\n");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    // The lone byte 0x9b is not valid UTF-8, which JSON text requires, so it comes back as the
    // replacement character U+FFFD. The C1 control encoded as two bytes survives.
    EXPECT_EQ(doc["bins"][0]["name"], "b\x1b[2J\xef\xbf\xbd"
                                      "1m\xc2\x9b"
                                      "2J");
    EXPECT_EQ(doc["bins"][0]["items"][0], item);
    // ... escaped where a terminal would act on them.
    for (const char* raw : {"\x1b", "\xc2\x9b", "\xe2\x80\xae", "\xe2\x81\xa6"})
        EXPECT_EQ(r.out.find(raw), std::string::npos) << testing::PrintToString(raw);
    EXPECT_NE(r.out.find("b\\u001b[2J\xef\xbf\xbd"
                         "1m\\u009b2J"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("i\\u202egnp.exe\\u2066x\xc3\xa9"), std::string::npos) << r.out;
    r = run_program(decoder, {instance}, "v x1 x2\n");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    // The capacity is now 9, so the packing is printed: loads 1 of 5 and 9 of 9, with both names
    // in their escaped form.
    EXPECT_NE(r.out.find(bin_shown + "  1/5  9/9  " + item_shown), std::string::npos) << r.out;

    // Operands quoted in messages.
    r = run_program(decoder, {"--\x1b[31mred", instance}, "");
    EXPECT_EQ(r.exit_status, 2);
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // message and leaves the usage text after it open.
    EXPECT_EQ(r.err.rfind("pack2opb-decode: unknown option '--\\x1b[31mred'; usage:", 0), 0u)
        << r.err;
    r = run_program(decoder, {"/nonexistent/\xe2\x80\xae\x1b[2J"}, "");
    EXPECT_EQ(r.err, "pack2opb-decode: /nonexistent/\\xe2\\x80\\xae\\x1b[2J: No such file or "
                     "directory\n");
}

// An address-space limit is not taken under the sanitizers, nor on macOS.
#if !defined(PACK2OPB_SANITIZED) && defined(__linux__)
TEST(solver_logs, out_of_memory_leaves_nothing_or_one_whole_output) {
    // 3000 bins and 30000 items, packed ten items a bin by first fit, the
    // last item, in the last bin, with a name of 2 MB: each output runs to
    // megabytes before that name takes its room. Under each limit the run
    // either fails with "out of memory" alone and nothing on standard
    // output, or writes the whole output.
    const scratch_folder scratch;
    const std::string instance = scratch.file("memory-names.in");
    const std::string err_path = scratch.file("memory-names.err");
    std::string text = "3000\n";
    for (int i = 1; i <= 3000; ++i) text += "b" + std::to_string(i) + " 10 10\n";
    text += "30000\n";
    // Stops one short of 30000 to leave room for the long name. All loads are 1 and the capacities
    // 10, so 3000 bins hold exactly 30000 items and first fit puts the last one in the last bin.
    for (int j = 1; j < 30000; ++j) text += "i" + std::to_string(j) + " 1 1\n";
    text += std::string(2000000, 'L') + " 1 1\n";
    write_file(instance, text);
    const struct {
        const char* option;
        // Tells a complete output from one cut off, by its length and its end. The lambdas capture
        // nothing, so they convert to plain function pointers.
        bool (*whole)(const std::string&);
    } outputs[] = {
        {"",
         [](const std::string& out) {
             // The distance from the last such note to the end must equal the note's length, so
             // nothing may follow it. sizeof counts the terminating null, hence the - 1. If the
             // note is missing, rfind gives npos and the difference cannot match.
             return out.size() > 1000000 &&
                    out.size() - out.rfind("\nfound by pack2opb-decode; ") ==
                        sizeof "\nfound by pack2opb-decode; the solver found no packing\n" - 1;
         }},
        {"--json",
         [](const std::string& out) {
             // The third argument turns exceptions off: text that does not parse, such as a
             // document cut in the middle, gives a discarded value instead of throwing.
             return out.size() > 1000000 &&
                    !nlohmann::json::parse(out, nullptr, false).is_discarded();
         }},
        {"--svg",
         [](const std::string& out) {
             return out.size() > 1000000 && out.rfind("<?xml", 0) == 0 &&
                    out.compare(out.size() - 7, 7, "</svg>\n") == 0;
         }},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.option);
        int refused = 0, written = 0, status = 0;
        for (int limit_mb = 8; limit_mb <= 64; ++limit_mb) {
            SCOPED_TRACE(std::to_string(limit_mb) + " MB");
            // ulimit -v counts in units of 1024 bytes, hence the factor. The parentheses keep the
            // limit in a subshell, and the decoder is last in the pipeline, so its exit status is
            // the one reported.
            const std::string out =
                run_shell("bash -c '(ulimit -v " + std::to_string(limit_mb * 1024) +
                              "; echo \"s UNKNOWN\" | " + decoder + " " + output.option + " " +
                              instance + " 2>" + err_path + ")'",
                          &status);
            const std::string err = read_file(err_path);
            // Empty output must come with the refusal. A partial output lands in the other branch
            // and fails there, by its status or by the check for wholeness.
            if (out.empty()) {
                EXPECT_EQ(status, 2);
                EXPECT_NE(err.find("pack2opb-decode: out of memory\n"), std::string::npos) << err;
                ++refused;
            } else {
                EXPECT_EQ(status, 3) << err;
                EXPECT_TRUE(output.whole(out)) << out.size() << " bytes";
                ++written;
            }
        }
        // Both outcomes must occur between 8 and 64 MB. Otherwise the range would lie wholly on
        // one side of what the decoder needs and the loop would show little.
        EXPECT_GT(refused, 0);
        EXPECT_GT(written, 0);
    }
}

TEST(solver_logs, out_of_memory_at_any_limit_is_a_message_never_a_signal) {
    // From the smallest limit at which the process starts at all (below it
    // the C library's own start fails) up: text, JSON and the drawing, into
    // a file and into a pipe, give either the whole output or "out of
    // memory" alone, exit status 2.
    const scratch_folder scratch;
    const std::string answer = scratch.file("limit.answer");
    write_file(answer, "s OPTIMUM FOUND\no 2\n" + valid_values);
    const std::string out_path = scratch.file("limit.out"), err_path = scratch.file("limit.err");
    // Runs the decoder under a limit and returns what it wrote. Both files are overwritten by each
    // call, so standard error must be read before the next one.
    auto limited = [&](int limit_kb, const std::string& args, bool pipe, int& status) {
        const std::string run = "ulimit -v " + std::to_string(limit_kb) + "; exec " + decoder +
                                " " + args + " " + instance_path + " " + answer;
        // A pipeline normally reports the status of its last command, here cat, so PIPESTATUS[0]
        // brings out the decoder's. The single quotes keep the outer shell from expanding it. The
        // limit is set inside the parentheses and does not reach cat.
        const std::string command =
            pipe ? "bash -c '(" + run + ") 2>" + err_path + " | cat > " + out_path +
                       "; exit ${PIPESTATUS[0]}'"
                 : "bash -c '(" + run + ") 2>" + err_path + " >" + out_path + "'";
        run_shell(command + " 2>/dev/null", &status);
        return read_file(out_path);
    };
    int lowest = 0, status = 0;
    // Tries 512 KB, 576 KB and so on, and stops at the first limit where --version ends with 0 or
    // 2. Either status shows that the decoder's own code ran, while a failed start gives another.
    for (int kb = 512; kb <= 8192 && lowest == 0; kb += 64) {
        limited(kb, "--version", false, status);
        if (status == 0 || status == 2) lowest = kb;
    }
    ASSERT_GT(lowest, 0) << "the decoder never started under 8 MB";
    for (const std::string args : {"", "--json", "--svg"}) {
        SCOPED_TRACE("'" + args + "'");
        std::vector<std::string> operands = {instance_path, answer};
        // An empty string in the shell command disappears, but in this list it would be passed as
        // an operand of its own, so it is left out.
        if (!args.empty()) operands.insert(operands.begin(), args);
        // The reference is made with no limit set. Each limited run that succeeds must match it
        // byte for byte.
        const std::string whole = run_program(decoder, operands, "").out;
        ASSERT_NE(whole, "");
        int refused = 0, written = 0;
        // Steps of 128 KB over 4 MB give 33 limits, each tried with a file and with a pipe, 66
        // runs for each form of output.
        for (int kb = lowest; kb <= lowest + 4096; kb += 128) {
            for (bool pipe : {false, true}) {
                SCOPED_TRACE(std::to_string(kb) + " KB" + (pipe ? ", into a pipe" : ""));
                const std::string out = limited(kb, args, pipe, status);
                const std::string err = read_file(err_path);
                if (status == 2) {
                    // Nothing may have been written before memory ran out, and the message must
                    // stand alone.
                    EXPECT_EQ(out, "");
                    EXPECT_EQ(err, "pack2opb-decode: out of memory\n");
                    ++refused;
                } else {
                    EXPECT_EQ(status, 0) << err; // no signal, no other outcome
                    EXPECT_EQ(out, whole);
                    ++written;
                }
            }
        }
        EXPECT_GT(refused, 0);
        EXPECT_GT(written, 0);
    }
}
#endif

// A program that asked for a drawing gets a well-formed file even when the exit status is not 0,
// with the reason as its title.
TEST(solver_logs, svg_gives_a_document_for_every_outcome) {
    // Where no packing is printed, a small drawing says why.
    const struct {
        const char* name;
        std::string answer;
        int status;
        // Compared with the raw SVG text, so the apostrophe is given in its XML escaped form.
        std::string heading;
    } cases[] = {
        {"violations", "v x1 x4 x5 x6 x7\n", 1,
         "no packing: the solver&apos;s values violate the instance"},
        {"malformed", "v x1 y\n", 4, "no packing: the answer is malformed"},
        {"no values, and first fit finds none", "s UNKNOWN\n", 3,
         "no packing: the solver gave no values (s UNKNOWN)"},
    };
    const scratch_folder scratch;
    const std::string tight = scratch.file("tight.in");
    // Either item fits the bin alone, but together they load it with 6 + 6 = 12 against 10, so
    // first fit fails. On the fixture it would find a packing with 2 bins, and that would be drawn
    // instead.
    write_file(tight, "1 a 10 10\n2 i 6 6 j 6 6\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Status 3 marks the case without values, the one that needs the tight instance. A further
        // case with that status would get it too.
        const std::string inst = c.status == 3 ? tight : instance_path;
        run_result r = run_program(decoder, {"--svg", inst}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        EXPECT_NE(r.out.find("<title>" + c.heading + "</title>"), std::string::npos) << r.out;
        // The closing tag and its newline are 7 characters, so this shows that the document is
        // complete and nothing follows it.
        EXPECT_EQ(r.out.substr(r.out.size() - 7), "</svg>\n");
    }
}

} // namespace
