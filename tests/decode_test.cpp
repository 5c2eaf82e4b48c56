// pack2opb-decode over hand-written answers for its fixture (see
// decode_fixture.hpp).

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "decode_fixture.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

// The last line of a packing from an answer without an "s" line.
const std::string no_status_note =
    "the answer has no status line: the solver did not claim this packing\n";

// One row of the first table: the text fed to the decoder on standard input, and the exit status
// and both output streams it must give. The streams are compared whole, so a missing line, an
// extra line or two lines in another order fails the row.
struct decode_case {
    const char* name;
    std::string answer;
    // The statuses in these rows: 0 for a valid packing, 1 for values that break the instance or a
    // claim that first fit refutes, 3 where the solver gave no packing, 4 for an answer that
    // cannot be taken as one for this model.
    int status;
    // Empty does not mean empty output here: the loop puts the bound's line in its place. That
    // bound is 2 because the demands add up to 10 and 23, and the largest bins hold 10 and 20, so
    // the second resource needs two of them.
    std::string out;
    std::string err; // each line without the program's name
};

// The line that suggests the answer is another instance's.
std::string another_instance_named(const std::string& named);
// Builds the hint for an answer that does name variables, so callers pass only the range: "up to
// x16" becomes "the answer names variables up to x16 but the model of ...". The function below is
// declared first because this one calls it before its definition.
std::string another_instance(const std::string& named) {
    return another_instance_named("names variables " + named);
}

// Takes the whole verb phrase, so that "names no variable" fits as well as a range. The 15 is 3
// bins plus 3 * 4 placements, one variable for each pair of bin and item. The text ends with a
// newline and can be joined straight onto other expected lines.
std::string another_instance_named(const std::string& named) {
    return "the answer " + named + " but the model of " + instance_path +
           " has 15 (3 bins, 4 items): is it the answer for another instance?\n";
}

// Turns expected messages into what standard error holds by putting the program's name before each
// line: "a\nb\n" gives "pack2opb-decode: a\npack2opb-decode: b\n", and an empty string stays
// empty. Each line must end with a newline. With none left, find returns npos, end + 1 wraps to 0
// and the loop would start again from the beginning.
std::string prefixed(const std::string& lines) {
    std::string out;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        // The length end - start + 1 takes the newline along, so the lines stay apart in the
        // result.
        out += "pack2opb-decode: " + lines.substr(start, end - start + 1);
        start = end + 1;
    }
    return out;
}

// A valid packing of 3 bins, where first fit needs 2, and what the solver
// claims of it.
std::string three_bins(const std::string& claim) {
    // The loads follow from the placements x4, x9, x10 and x15: item1 (4, 8) is alone in bin1,
    // item2 (5, 6) and item3 (1, 9) make (6, 15) in bin2, and zero adds nothing to bin3. The claim
    // goes before the newline, such as " (s SATISFIABLE)", and is empty when the answer has no
    // status line.
    return "bin1  4/10   8/20  item1\n"
           "bin2  6/10  15/20  item2 item3\n"
           "bin3   0/5    0/5  zero\n"
           "3 of 3 bins used; the lower bound is 2 (the capacity bound); not proved optimal by the "
           "solver" +
           claim + "\n";
}
// Printed after all other lines of a valid packing, the note on a missing status included. It does
// not change the exit status, which stays 0: the packing is valid, merely not the best. Only a
// claimed optimum turns the same finding into a refutation with status 1.
const std::string fewer_by_first_fit =
    "first fit finds a packing with 2 bins, fewer than the solver's 3\n";

// To read the rows: x1..x3 say that a bin is used, x4..x7 put item1, item2, item3 and zero in
// bin1, x8..x11 in bin2 and x12..x15 in bin3. Demands are (4, 8), (5, 6), (1, 9) and (0, 0);
// capacities are (10, 20) twice, then (5, 5). So x4 x5 x10 x15 loads bin1 with (9, 14) and bin2
// with (1, 9), while x4 x5 x6 x7 loads bin1 with a second load of 23, over its 20.
TEST(decode, checks_answers_against_the_instance) {
    // Near neighbours among the rows fix where one outcome ends and the next begins. A variable
    // above x15 gives status 4 and hides other violations, but x0 is a violation like others.
    // Items left in no bin with x3 the highest variable named are violations plus the hint when
    // there is a status line, and a cut-off answer with status 4 when there is none. An unused bin
    // is measured against 0: item1 and item3 in bin2 without x2 give loads of 5 and 17.
    const decode_case cases[] = {
        {"valid, with a zero-demand item in an unused bin",
         "c solved\ns OPTIMUM FOUND\no 3\no 2\n" + valid_values, 0,
         valid_packing_for("OPTIMUM FOUND"), ""},
        {"valid, without status or objective", valid_values, 0, valid_packing + no_status_note, ""},
        {"a solution over several v lines, unmentioned variables false",
         "s OPTIMUM FOUND\no 2\nv x1 x2\nv x4 x5\nv x10 x15\n", 0,
         valid_packing_for("OPTIMUM FOUND"), ""},
        {"CRLF line ends", "s OPTIMUM FOUND\r\no 2\r\nv x1 x2 x4 x5\r\nv x10 x15\r\n", 0,
         valid_packing_for("OPTIMUM FOUND"), ""},
        {"an item in two bins", "o 2\nv x1 x2 x4 x5 x8 x10 x15\n", 1, "",
         "item 'item1' is in bins 'bin1' and 'bin2'\n"},
        {"an item in three bins", "o 3\nv x1 x2 x3 x4 x5 x8 x10 x12 x15\n", 1, "",
         "item 'item1' is in bins 'bin1', 'bin2' and 'bin3'\n"
         "bin 'bin3' holds a second load of 8, more than its capacity 5\n"},
        {"an item in no bin", "o 2\nv x1 x2 x4 x5 x15\n", 1, "", "item 'item3' is in no bin\n"},
        {"over capacity in the second resource only", "o 1\nv x1 x4 x5 x6 x7\n", 1, "",
         "bin 'bin1' holds a second load of 23, more than its capacity 20\n"},
        {"an item with positive demands in a bin that is not used", "o 1\nv x1 x4 x5 x10 x15\n", 1,
         "",
         "bin 'bin2' is not used but holds a first load of 1, more than 0\n"
         "bin 'bin2' is not used but holds a second load of 9, more than 0\n"},
        {"an index above the range: another instance's answer, said first and alone",
         "o 2\nv x1 x2 x4 x5 x10 x15\nv -x16 x0\n", 4, "",
         another_instance("up to x16") +
             "standard input: 2 literals are out of range 1 to 15, the first on line 3: x16\n"},
        {"an index below the range is a violation", "s SATISFIABLE\nv x1 x2 x4 x5 x10 x15 x0\n", 1,
         "", "standard input: line 2: variable x0 is out of range 1 to 15\n"},
        {"every violation, in order: range, both ways, items, loads, objective",
         "s SATISFIABLE\no 1\nv x1 x4 x5 x6 x7 -x7 x8 x10 x0\n", 1, "",
         "standard input: line 3: variable x0 is out of range 1 to 15\n"
         "variable x7 is given both true and false\n"
         "item 'item1' is in bins 'bin1' and 'bin2'\n"
         "item 'item3' is in bins 'bin1' and 'bin2'\n"
         "item 'zero' is in no bin\n"
         "bin 'bin1' holds a second load of 23, more than its capacity 20\n"
         "bin 'bin2' is not used but holds a first load of 5, more than 0\n"
         "bin 'bin2' is not used but holds a second load of 17, more than 0\n" +
             another_instance("up to x10")},
        {"only x0, below the range: no claim that nothing is named", "v x0\n", 1, "",
         "standard input: line 1: variable x0 is out of range 1 to 15\n"
         "item 'item1' is in no bin\nitem 'item2' is in no bin\nitem 'item3' is in no bin\n"
         "item 'zero' is in no bin\n"},
        {"a v line that names nothing", "s SATISFIABLE\nv\n", 1, "",
         "item 'item1' is in no bin\nitem 'item2' is in no bin\nitem 'item3' is in no bin\n"
         "item 'zero' is in no bin\n" +
             another_instance_named("names no variable")},
        {"values for a smaller instance", "s SATISFIABLE\nv x1 -x2 x3\n", 1, "",
         "item 'item1' is in no bin\nitem 'item2' is in no bin\nitem 'item3' is in no bin\n"
         "item 'zero' is in no bin\n" +
             another_instance("up to x3")},
        {"the same without a status line: cut short at a line's end", "v x1 -x2 x3\n", 4, "",
         "standard input: the answer has no status line and gives values only up to x3 of the "
         "model's 15, leaving items in no bin: it may have been cut short\n"},
        {"nothing at all without a status line: cut short", "v\n", 4, "",
         "standard input: the answer has no status line and gives no variable a value, leaving "
         "items in no bin: it may have been cut short\n"},
        {"true literals only without a status line, every item placed", "v x1 x2 x4 x5 x10 x15\n",
         0, valid_packing + no_status_note, ""},
        {"an empty answer: no solver output", "", 4, "",
         "standard input: the answer holds no solver output: no line of kind s, o or v\n"},
        {"comments alone: no solver output", "c clasp version 3.3.5\nc\n", 4, "",
         "standard input: the answer holds no solver output: no line of kind s, o or v\n"},
        {"a shell's message: no solver output", "bash: clasp: command not found\n", 4, "",
         "standard input: skipped 1 line of no known kind, on line 1: 'bash: clasp: command not "
         "found'\nstandard input: the answer holds no solver output, no line of kind s, o or v: "
         "its line 1 is 'bash: clasp: command not found'\n"},
        {"the model given as the answer", "* #variable= 15 #constraint= 16\nmin: +1 x1 ;\n", 4, "",
         "standard input: skipped 2 lines of no known kind, the first on line 1: '* #variable= "
         "15 #constraint= 16'\nstandard input: the answer is a model, not a solver's answer: its "
         "line 1 is '* #variable= 15 #constraint= 16'\n"},
        {"an objective alone: the solver's, first fit answers", "o 2\n", 3,
         first_fit_packing + answered_note,
         "the solver found no packing; first fit finds one with 2 bins\n"},
        {"every solution listed: the last one read",
         "c Answer: 1\nv x1 x2 x3 x4 x8 x11 x15\no 3\nc Answer: 2\n" + valid_values +
             "o 2\ns OPTIMUM FOUND\n",
         0, valid_packing_for("OPTIMUM FOUND"),
         "standard input: 2 solutions listed; the last, from line 5, is read\n"},
        {"conflicting literals", "o 2\nv x1 x2 x4 x5 x10 x15 -x4\n", 1, "",
         "variable x4 is given both true and false\nitem 'item1' is in no bin\n"},
        {"an objective that is not the bins used", "s OPTIMUM FOUND\no 3\n" + valid_values, 1, "",
         "the objective is 3 but 2 bins are used\n"},
        {"UNSATISFIABLE where first fit finds a packing", "c no\ns UNSATISFIABLE\n", 1,
         first_fit_packing + "found by pack2opb-decode; the solver reported no solution\n",
         "the solver reported no solution, but a packing with 2 bins exists\n"},
        {"a packing above the capacity bound, and above first fit's",
         "o 3\nv x1 x2 x3 x4 x9 x10 x15\n", 0, three_bins("") + no_status_note + fewer_by_first_fit,
         ""},
        {"the same claimed a solution", "s SATISFIABLE\no 3\nv x1 x2 x3 x4 x9 x10 x15\n", 0,
         three_bins(" (s SATISFIABLE)") + fewer_by_first_fit, ""},
        {"the same claimed optimal: refuted by first fit",
         "s OPTIMUM FOUND\no 3\nv x1 x2 x3 x4 x9 x10 x15\n", 1,
         first_fit_packing +
             "found by pack2opb-decode; the solver claimed an optimum with more bins\n",
         "the solver claims its 3 bins are the fewest possible (s OPTIMUM FOUND), but first fit "
         "finds a packing with 2 bins\n"},
        {"UNKNOWN: first fit answers", "s UNKNOWN\n", 3, first_fit_packing + answered_note,
         "the solver found no packing; first fit finds one with 2 bins\n"},
        {"an optimum claimed without values", "s OPTIMUM FOUND\no 2\n", 4, "",
         "standard input: line 1: 's OPTIMUM FOUND' claims a solution, but no 'v' line gives its "
         "values: were they turned off?\n"},
        {"a solution claimed without values", "c\ns SATISFIABLE\n", 4, "",
         "standard input: line 2: 's SATISFIABLE' claims a solution, but no 'v' line gives its "
         "values: were they turned off?\n"},
        {"no solution claimed, no values: first fit answers", "s UNKNOWN\no 2\n", 3,
         first_fit_packing + answered_note,
         "the solver found no packing; first fit finds one with 2 bins\n"},
        {"the same status twice", "s OPTIMUM FOUND\ns OPTIMUM FOUND\n" + valid_values, 0,
         valid_packing_for("OPTIMUM FOUND"), ""},
        {"a valid packing, then a claim of none",
         "s OPTIMUM FOUND\n" + valid_values + "s UNSATISFIABLE\n", 4, "",
         "standard input: line 3: status 's UNSATISFIABLE' differs from 's OPTIMUM FOUND' on "
         "line 1\n"},
        {"a claim of none, then a valid packing",
         "s UNSATISFIABLE\nc\ns OPTIMUM FOUND\n" + valid_values, 4, "",
         "standard input: line 3: status 's OPTIMUM FOUND' differs from 's UNSATISFIABLE' on "
         "line 1\n"},
        {"a line of no known kind is skipped", "s UNKNOWN\nsolution: x1\n", 3,
         first_fit_packing + answered_note,
         "standard input: skipped 1 line of no known kind, on line 2: 'solution: x1'\n"
         "the solver found no packing; first fit finds one with 2 bins\n"},
        {"a colour sequence cut off by its line's end: that line alone quoted",
         "progress \x1b[31\nc next line\n", 4, "",
         "standard input: line 1: expected a line of kind c, s, o or v, found "
         "'progress \\x1b[31'\n"},
        {"a malformed literal", "v x1 y2\n", 4, "",
         "standard input: line 1: expected a literal such as x3 or -x3, found 'y2'\n"},
        {"a malformed objective", "o two\n" + valid_values, 4, "",
         "standard input: line 1: expected an objective value after 'o', found 'two'\n"},
        {"an unknown status", "s MAYBE\n" + valid_values, 4, "",
         "standard input: line 1: unknown status 's MAYBE'\n"},
        {"a long unknown status, cut", "s " + std::string(100, 'A') + "\n", 4, "",
         "standard input: line 1: unknown status 's " + std::string(38, 'A') + "...'\n"},
        {"a literal with a carriage return inside", "v x1\r x2\n", 4, "",
         "standard input: line 1: expected a literal such as x3 or -x3, found 'x1\\x0d'\n"},
        {"blanks before a line's kind", " \ts SATISFIABLE\n  " + valid_values, 0,
         valid_packing_for("SATISFIABLE"), ""},
        {"an objective followed by more", "o 1 2 \r\n", 4, "",
         "standard input: line 1: expected an objective value after 'o', found '1 2'\n"},
        {"an objective beyond 64 bits", "o 9223372036854775808\n", 4, "",
         "standard input: line 1: the objective value is out of range, found "
         "'9223372036854775808'\n"},
    };
    // Every row runs the program anew, so nothing carries over from one row to the next. The
    // checks are EXPECT rather than ASSERT: a failing row does not keep the later ones from
    // running.
    for (const decode_case& c : cases) {
        // Puts the row's name into any failure message below; the line number alone would be the
        // same for all rows.
        SCOPED_TRACE(c.name);
        // With the instance as the only operand, the answer is read from standard input. That is
        // why the expected messages begin with "standard input:" and not with a path.
        run_result r = run_program(decoder, {instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        // Where no packing is printed, the bound is.
        EXPECT_EQ(r.out, c.out.empty() ? "the lower bound is 2 (the capacity bound)\n" : c.out);
        EXPECT_EQ(r.err, prefixed(c.err));
    }
}

// These are faults of the command line or of the files, which end with status 2, one message and
// nothing on standard output. A malformed answer differs: it has status 4, and the bound is still
// printed.
TEST(decode, usage_and_file_errors_exit_2) {
    const scratch_folder scratch;
    const std::string bad_instance = scratch.file("bad.in");
    write_file(bad_instance, "1\nb 1 x\n");
    const std::string usage = "usage: pack2opb-decode [--json | --svg] [--bound-time SECONDS] "
                              "[--resources NAME,NAME] INSTANCE [ANSWER]";
    // This and the next string stop after "found ", so each row adds the rejected text in quotes.
    // For --resources the whole argument is quoted, not just the faulty name.
    const std::string bound_time_needs =
        "--bound-time needs a number of seconds from 0 to 86400, such as 2 or 0.5; found ";
    const std::string resources_needs =
        "--resources needs two names with a comma between them, each at most 32 bytes and no "
        "control byte, such as cores,memory; found ";
    // Both ways of giving a value occur, "--bound-time=2s" and "--bound-time -1". The latter shows
    // that an argument beginning with a dash is taken as the value and not as an option. The
    // limits are tried just outside: 86401 against 86400 seconds, and a name of 33 bytes against
    // 32.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"no operands", {}, "no INSTANCE given; " + usage},
        {"an unknown option", {"--jsn", instance_path}, "unknown option '--jsn'; " + usage},
        {"--json and --svg together",
         {"--svg", "--json", instance_path},
         "--json and --svg cannot be given together; " + usage},
        {"too many operands", {instance_path, "a", "b"}, "too many operands; " + usage},
        {"--resources without its names",
         {instance_path, "--resources"},
         "--resources needs two names, such as cores,memory; " + usage},
        {"--bound-time without its seconds",
         {instance_path, "--bound-time"},
         "--bound-time needs a number of seconds; " + usage},
        {"--bound-time below 0", {"--bound-time", "-1", instance_path}, bound_time_needs + "'-1'"},
        {"--bound-time not a number",
         {"--bound-time=2s", instance_path},
         bound_time_needs + "'2s'"},
        {"--bound-time of no digits",
         {"--bound-time", "inf", instance_path},
         bound_time_needs + "'inf'"},
        {"--bound-time above a day",
         {"--bound-time", "86401", instance_path},
         bound_time_needs + "'86401'"},
        {"--resources with one name",
         {"--resources", "cores", instance_path},
         resources_needs + "'cores'"},
        {"--resources with an empty name",
         {"--resources=cores,", instance_path},
         resources_needs + "'cores,'"},
        {"--resources with three names",
         {"--resources", "a,b,c", instance_path},
         resources_needs + "'a,b,c'"},
        {"--resources with a control byte",
         {"--resources", "a\tb,c", instance_path},
         resources_needs + "'a\\x09b,c'"},
        {"--resources with a long name",
         {"--resources", std::string(33, 'r') + ",c", instance_path},
         resources_needs + "'" + std::string(33, 'r') + ",c'"},
        {"a missing instance",
         {"/nonexistent/instance"},
         "/nonexistent/instance: No such file or directory"},
        {"a missing answer",
         {instance_path, "/nonexistent/answer"},
         "/nonexistent/answer: No such file or directory"},
        {"an unreadable answer", {instance_path, "/"}, "/: read error: Is a directory"},
        {"a malformed instance",
         {bad_instance},
         bad_instance + ": line 2: expected the second capacity of bin 1, found 'x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid answer waits on standard input in every row, so the status 2 can only come from
        // the arguments or files.
        run_result r = run_program(decoder, c.args, valid_values);
        EXPECT_EQ(r.exit_status, 2);
        // No part of a result may come out before the fault is found, or a reader of the output
        // could take it for an answer.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "pack2opb-decode: " + c.err + "\n");
    }
}

// --help is given together with an instance, and must still end with status 0 and only print the
// help.
TEST(decode, help_version_and_operands) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        run_result help = run_program(decoder, {option, instance_path}, "");
        EXPECT_EQ(help.exit_status, 0);
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // text begins with this usage line. The rest of the help may change without breaking the
        // test.
        EXPECT_EQ(help.out.rfind("usage: pack2opb-decode [--json | --svg] [--bound-time SECONDS] "
                                 "[--resources NAME,NAME]\n",
                                 0),
                  0u);
        // Of the statuses explained in the help, only the start of the line for 4 is pinned here.
        EXPECT_NE(help.out.find("  4  the answer is malformed, cut short"), std::string::npos);
        EXPECT_EQ(help.err, "");
    }
    run_result version = run_program(decoder, {"--version"}, "");
    EXPECT_EQ(version.exit_status, 0);
    // PACK2OPB_VERSION must be a macro for a string literal: the three pieces are joined by the
    // compiler, without a plus sign.
    EXPECT_EQ(version.out, "pack2opb-decode " PACK2OPB_VERSION "\n");
    EXPECT_EQ(version.err, "");
    // The answer from a file, and "-" for standard input.
    const scratch_folder scratch;
    const std::string answer = scratch.file("answer.txt");
    write_file(answer, valid_values);
    // Standard input is empty here, so the packing can only have come from the file. The next
    // check is the reverse: the values are on standard input and "-" asks for them.
    EXPECT_EQ(run_program(decoder, {instance_path, answer}, "").out,
              valid_packing + no_status_note);
    EXPECT_EQ(run_program(decoder, {instance_path, "-"}, valid_values).out,
              valid_packing + no_status_note);
}

TEST(decode, every_check_on_both_sides_of_its_limit) {
    // Bins A, B and C of (5, 5); items p (1, 0), q (0, 1), r (5, 5) and s
    // (0, 0). Variables: bins x1..x3; p q r s in A x4..x7, in B x8..x11, in
    // C x12..x15. Each row puts a check just inside or just outside what it
    // allows.
    const scratch_folder scratch;
    const std::string path = scratch.file("limits.in");
    write_file(path, "3\nA 5 5\nB 5 5\nC 5 5\n4\np 1 0\nq 0 1\nr 5 5\ns 0 0\n");
    // A bin given both ways counts as not used. In that row B holds p (1, 0) and q (0, 1), which
    // gives one violation per resource and so a count of 2. In the rows over a capacity, A holds r
    // (5, 5) with p or with q, which makes 6 against 5 in one resource and exactly 5 in the other.
    const struct {
        const char* name;
        std::string values;
        int status;
        // Kinds left out here are expected to be 0, so each row also checks that no other kind is
        // reported.
        nlohmann::json counts;  // the violation counts that are not 0
        // Only the first line is compared. Rows with several violations, such as an item whose
        // only placement is given both ways, show the later ones through the counts.
        std::string first_line; // of standard error, "" for none
    } cases[] = {
        {"a used bin at both capacities, an unused one holding nothing",
         "o 2\nv x1 x2 x6 x7 x8 x9\n", 0, nlohmann::json::object(), ""},
        {"one over the first capacity",
         "o 2\nv x1 x2 x4 x6 x9 x11\n",
         1,
         {{"over_capacity", 1}},
         "bin 'A' holds a first load of 6, more than its capacity 5"},
        {"one over the second capacity",
         "o 2\nv x1 x2 x5 x6 x8 x11\n",
         1,
         {{"over_capacity", 1}},
         "bin 'A' holds a second load of 6, more than its capacity 5"},
        {"an unused bin holding no demand", "o 2\nv x1 x2 x6 x8 x9 x15\n", 0,
         nlohmann::json::object(), ""},
        {"an unused bin holding a first load of 1",
         "o 2\nv x1 x2 x6 x7 x9 x12\n",
         1,
         {{"loaded_unused_bin", 1}},
         "bin 'C' is not used but holds a first load of 1, more than 0"},
        {"an unused bin holding a second load of 1",
         "o 2\nv x1 x2 x6 x7 x8 x13\n",
         1,
         {{"loaded_unused_bin", 1}},
         "bin 'C' is not used but holds a second load of 1, more than 0"},
        {"an objective one below the bins used",
         "o 1\nv x1 x2 x6 x7 x8 x9\n",
         1,
         {{"wrong_objective", 1}},
         "the objective is 1 but 2 bins are used"},
        {"an objective one above the bins used",
         "o 3\nv x1 x2 x6 x7 x8 x9\n",
         1,
         {{"wrong_objective", 1}},
         "the objective is 3 but 2 bins are used"},
        {"a placement given twice the same way", "v x1 x2 x6 x7 x8 x9 x8\n", 0,
         nlohmann::json::object(), ""},
        {"a placement given both ways counts for nothing else",
         "v x1 x2 x6 x7 x8 x9 x12 -x12\n",
         1,
         {{"given_both_ways", 1}},
         "variable x12 is given both true and false"},
        {"an item's only placement given both ways",
         "v x1 x2 x6 x7 x8 -x8 x9\n",
         1,
         {{"given_both_ways", 1}, {"in_no_bin", 1}},
         "variable x8 is given both true and false"},
        {"a bin given both ways is not used",
         "v x1 x2 -x2 x6 x7 x8 x9\n",
         1,
         {{"given_both_ways", 1}, {"loaded_unused_bin", 2}},
         "variable x2 is given both true and false"},
        {"the last variable, in range", "v x1 x2 x6 x8 x9 x15\n", 0, nlohmann::json::object(), ""},
        {"one past it: another instance's answer",
         "v x1 x2 x6 x8 x9 x15 x16\n",
         4,
         {{"out_of_range", 1}},
         "the answer names variables up to x16 but the model of " + path +
             " has 15 (3 bins, 4 items): is it the answer for another instance?"},
        {"x0, one below the range",
         "v x1 x2 x6 x8 x9 x15 x0\n",
         1,
         {{"out_of_range", 1}},
         "standard input: line 2: variable x0 is out of range 1 to 15"},
        {"an item in two bins",
         "v x1 x2 x6 x7 x8 x9 x11\n",
         1,
         {{"in_several_bins", 1}},
         "item 's' is in bins 'A' and 'B'"},
    };
    // The loop below looks up just these names, so a kind that a row expects but that is not
    // listed here would go unchecked.
    const char* const kinds[] = {"out_of_range",    "given_both_ways", "in_no_bin",
                                 "in_several_bins", "over_capacity",   "loaded_unused_bin",
                                 "wrong_objective"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(decoder, {"--json", path}, "s SATISFIABLE\n" + c.values);
        EXPECT_EQ(r.exit_status, c.status) << r.err;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        // Three outcomes are enough for this table, as its rows expect only the statuses 0, 1 and
        // 4. A row with status 3 would be compared with "malformed" here.
        EXPECT_EQ(doc["outcome"], c.status == 0   ? "valid"
                                  : c.status == 1 ? "violations"
                                                  : "malformed");
        // contains comes before the lookup because c is const: operator[] on a const JSON object
        // must not be given a key that is absent.
        for (const char* k : kinds)
            EXPECT_EQ(doc["violation_counts"][k], c.counts.contains(k) ? c.counts[k].get<int>() : 0)
                << k;
        // If standard error is empty, find gives npos and substr returns the empty text, which is
        // what the rows without violations expect.
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_EQ(first, c.first_line.empty() ? "" : "pack2opb-decode: " + c.first_line);
    }
    // At the bound, and one bin above it.
    nlohmann::json doc =
        nlohmann::json::parse(run_program(decoder, {"--json", path}, "v x1 x2 x6 x7 x8 x9\n").out);
    // The demands of p, q, r and s add up to (6, 6), while a bin holds (5, 5). One bin is too few,
    // so the bound is 2.
    EXPECT_EQ(doc["lower_bound"], 2);
    EXPECT_EQ(doc["bins_used"], 2);
    EXPECT_EQ(doc["optimal_by_bound"], true);
    doc = nlohmann::json::parse(
        run_program(decoder, {"--json", path}, "v x1 x2 x3 x6 x7 x8 x9\n").out);
    EXPECT_EQ(doc["bins_used"], 3);
    // The added x3 opens bin C with nothing in it. That breaks no rule, but 3 bins against a bound
    // of 2 prove nothing about optimality.
    EXPECT_EQ(doc["optimal_by_bound"], false);
}

// The cut affects only the lines: the count in the JSON stays exact. With 11 items, ten lines are
// followed by "... and 1 more items in no bin"; the wording is the same for one as for many.
TEST(decode, ten_violations_of_a_kind_listed_then_counted) {
    // K items of (1, 1) and one bin of (100, 100), the answer placing none:
    // 10 are listed, and the rest said in one line, which 10 do not need.
    for (int k : {10, 11, 25}) {
        SCOPED_TRACE(std::to_string(k) + " items in no bin");
        const scratch_folder scratch;
        const std::string path = scratch.file("listed.in");
        // With a single bin, x1 is the bin and item j is x(j + 1), so the last variable is x(k +
        // 1). For k = 10 the answer is "v x1 -x11".
        std::string text = "1\nb 100 100\n" + std::to_string(k) + "\n";
        for (int j = 1; j <= k; ++j) text += "i" + std::to_string(j) + " 1 1\n";
        write_file(path, text);
        // The last variable named false, so that no other instance is suspected.
        run_result r =
            run_program(decoder, {"--json", path}, "v x1 -x" + std::to_string(k + 1) + "\n");
        // There is no status line and every item is unplaced, yet this is status 1 and not a
        // cut-off answer: the values reach the model's last variable.
        EXPECT_EQ(r.exit_status, 1);
        std::string expected;
        for (int j = 1; j <= 10; ++j)
            expected += "item 'i" + std::to_string(j) + "' is in no bin\n";
        // Not printed for k = 10, where the ten lines already say everything.
        if (k > 10) expected += "... and " + std::to_string(k - 10) + " more items in no bin\n";
        EXPECT_EQ(r.err, prefixed(expected));
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        // The full number, although at most ten of them are written out.
        EXPECT_EQ(doc["violation_counts"]["in_no_bin"], k);
        // The closing "... and N more" line is an element of the array too, hence 11 for both k =
        // 11 and k = 25.
        EXPECT_EQ(doc["violations"].size(), k > 10 ? 11u : 10u);
    }
}

// Answers that show the solver was not run, or not run as needed, must be told apart from answers
// that merely hold no packing. The message has to be the same in the document and on standard
// error.
TEST(decode, the_harness_faults_are_malformed_in_the_document_too) {
    const scratch_folder scratch;
    const std::string answer = scratch.file("harness.answer");
    const struct {
        const char* name;
        std::string text;
        // Without the answer's name in front, which the checks add.
        std::string message; // on standard error and in "malformed"
    } cases[] = {
        {"empty", "", "the answer holds no solver output: no line of kind s, o or v"},
        {"the model", "* #variable= 15 #constraint= 16\n",
         "the answer is a model, not a solver's answer: its line 1 is '* #variable= 15 "
         "#constraint= 16'"},
        {"values turned off", "s OPTIMUM FOUND\n",
         "line 1: 's OPTIMUM FOUND' claims a solution, but no 'v' line gives its values: were "
         "they turned off?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(answer, c.text);
        // The answer is given as a file, so its path stands where the other tests have "standard
        // input". Standard input itself is empty and has no part in the result.
        run_result r = run_program(decoder, {"--json", instance_path, answer}, "");
        EXPECT_EQ(r.exit_status, 4);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["outcome"], "malformed");
        EXPECT_EQ(doc["answer"], answer);
        EXPECT_EQ(doc["malformed"], answer + ": " + c.message);
        // A search rather than a comparison: for the model row another line, on the skipped text,
        // comes before this one on standard error.
        EXPECT_NE(r.err.find("pack2opb-decode: " + answer + ": " + c.message + "\n"),
                  std::string::npos)
            << r.err;
    }
    // A readable answer that is the solver's own has no message.
    write_file(answer, "s UNKNOWN\n");
    const nlohmann::json doc =
        nlohmann::json::parse(run_program(decoder, {"--json", instance_path, answer}, "").out);
    // The solver's own "s UNKNOWN" is well formed. It gives no packing, but it is an outcome of
    // its own and leaves "malformed" null.
    EXPECT_EQ(doc["outcome"], "no_solution");
    EXPECT_TRUE(doc["malformed"].is_null());
}

// The fields of a document for a packing that came from the solver and is claimed optimal.
TEST(decode, json_document) {
    run_result r =
        run_program(decoder, {"--json", instance_path}, "s OPTIMUM FOUND\no 2\n" + valid_values);
    // ASSERT ends the test here on a failure and prints standard error, since the field checks
    // below would only repeat the same fault.
    ASSERT_EQ(r.exit_status, 0) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["instance"], instance_path);
    // In the document standard input is "-", as on the command line, not the "standard input" of
    // the messages.
    EXPECT_EQ(doc["answer"], "-");
    EXPECT_EQ(doc["first_fit_bins"], 2);
    EXPECT_EQ(doc["status"], "OPTIMUM FOUND");
    EXPECT_EQ(doc["objective"], 2);
    EXPECT_EQ(doc["bins_used"], 2);
    EXPECT_EQ(doc["lower_bound"], 2);
    EXPECT_EQ(doc["optimal_by_bound"], true);
    // This field marks a packing that the decoder found itself, so it must be absent, not null,
    // for the solver's own.
    EXPECT_FALSE(doc.contains("found_by"));
    ASSERT_EQ(doc["bins"].size(), 3u);
    // item1 (4, 8) and item2 (5, 6) add up to the loads 9 and 14. Parsed objects are compared, so
    // the order of the keys and the blanks do not matter.
    EXPECT_EQ(doc["bins"][0], nlohmann::json::parse(R"({"name": "bin1", "used": true,
        "loads": [9, 14], "capacities": [10, 20], "items": ["item1", "item2"]})"));
    // A bin that is not used is still listed, and still shows the item of zero demand put in it.
    EXPECT_EQ(doc["bins"][2]["used"], false);
    EXPECT_EQ(doc["bins"][2]["items"], nlohmann::json::parse(R"(["zero"])"));
    // Without "s" and "o" lines both are null.
    doc = nlohmann::json::parse(run_program(decoder, {"--json", instance_path}, valid_values).out);
    EXPECT_TRUE(doc["status"].is_null());
    EXPECT_TRUE(doc["objective"].is_null());
}

// Each instance is built so that a different bound is the largest. Three items of 6 in bins of 10
// add up to 18, which two bins would hold, but 6 + 6 = 12 keeps any two apart: L2 gives 3. In the
// next, the pairs make (11, 11), (11, 10) and (10, 11). Each exceeds every bin in one resource or
// another, although no single resource shows it.
TEST(decode, the_strongest_bound_decides_and_says_which) {
    // Follows the bound in the summary of each valid row, as none of those answers has a status
    // line.
    const std::string unclaimed = "; not proved optimal by the solver";
    const struct {
        const char* name;
        std::string instance, answer;
        int status;
        std::string last_line; // of the text output, or of standard error
        // The value and its name in the JSON. Both are null where an item fits in no bin, since
        // then no number of bins would do.
        nlohmann::json bound, bound_by;
    } cases[] = {
        {"the capacities", read_file(instance_path), valid_values, 0,
         "2 of 3 bins used, the fewest possible: the lower bound is 2 (the capacity bound)", 2,
         "capacity"},
        {"L2 on the first resource certifies three bins of one item",
         "3 a 10 10 b 10 10 c 10 10\n3 i 6 1 j 6 1 k 6 1\n", "v x1 x2 x3 x4 x8 x12\n", 0,
         "3 of 3 bins used, the fewest possible: the lower bound is 3 (L2 bound, first resource)",
         3, "l2_first_resource"},
        {"items that cannot share a bin", "3 a 10 10 b 12 8 c 8 12\n3 i 6 5 j 5 6 k 5 5\n",
         "v x1 x2 x3 x4 x8 x12\n", 0,
         "3 of 3 bins used, the fewest possible: the lower bound is 3 (items that cannot share a "
         "bin)",
         3, "incompatible_items"},
        {"more bins needed than there are: a claim of none confirmed",
         "2 a 10 10 b 10 10\n3 i 6 5 j 5 6 k 5 5\n", "s UNSATISFIABLE\n", 3,
         "pack2opb-decode: confirmed: any packing needs at least 3 bins (items that cannot share "
         "a bin), more than there are",
         3, "incompatible_items"},
        {"an item that fits in no bin: no bound", "2 a 10 10 b 10 10\n1 i 11 1\n",
         "s UNSATISFIABLE\n", 3, "pack2opb-decode: confirmed: an item fits in no bin", nullptr,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const scratch_folder scratch;
        const std::string path = scratch.file("bounds.in");
        write_file(path, c.instance);
        run_result r = run_program(decoder, {path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status) << r.err;
        // Valid rows have their verdict on standard output, the others as the last message on
        // standard error.
        const std::string& text = c.status == 0 ? r.out : r.err;
        // (The answers have no "s" line: the last line says the solver
        // claims nothing, and the note on it comes after.)
        if (c.status == 0) {
            EXPECT_EQ(text.substr(text.size() - no_status_note.size()), no_status_note);
        }
        // The note on the missing status comes after the summary line, so it is cut off before the
        // last line is looked for. The check above makes sure that it is there and that the length
        // is right.
        const std::string shown =
            c.status == 0 ? text.substr(0, text.size() - no_status_note.size()) : text;
        // Takes the last line with its newline. Searching from size() - 2 passes over the final
        // newline: in "a\nb\n" it finds the one at 1 and leaves "b\n". If the text is one line,
        // npos + 1 is 0 and the whole of it is taken.
        EXPECT_EQ(shown.substr(shown.rfind('\n', shown.size() - 2) + 1),
                  c.last_line + (c.status == 0 ? unclaimed : "") + "\n");
        r = run_program(decoder, {"--json", path}, c.answer);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["lower_bound"], c.bound);
        EXPECT_EQ(doc["bound_by"], c.bound_by);
        if (c.status == 0) {
            EXPECT_EQ(doc["optimal_by_bound"], true);
            r = run_program(decoder, {"--svg", path}, c.answer);
            // The drawing's title is one line, so the summary and the note are joined with "; "
            // and the note loses its newline. This ties the wording of the drawing to that of the
            // text.
            EXPECT_NE(r.out.find("<title>" + c.last_line + unclaimed + "; " +
                                 no_status_note.substr(0, no_status_note.size() - 1) + "</title>"),
                      std::string::npos);
        }
    }
}

TEST(decode, json_keeps_names_of_any_bytes) {
    // Quotes, backslashes and control bytes are escaped; bytes that are not
    // UTF-8 become U+FFFD.
    const scratch_folder scratch;
    const std::string instance = scratch.file("names.in");
    // One bin and one item, whose name holds a valid two-byte character and then a lone byte 0xe9.
    // The letters after the \x escapes in these literals are not hex digits, which is what ends
    // each escape where it should.
    write_file(instance, "1\nq\"u\\o\x01te 5 5\n1\n\xc3\xa9t\xe9 1 1\n");
    run_result r = run_program(decoder, {"--json", instance}, "v x1 x2\n");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["bins"][0]["name"], "q\"u\\o\x01te");
    // The valid pair is kept, and only the lone 0xe9 is replaced, by the three bytes of U+FFFD.
    // The bin's name above is plain ASCII and comes back exactly.
    EXPECT_EQ(doc["bins"][0]["items"][0], "\xc3\xa9t\xef\xbf\xbd");
}

// A packing as the decoder prints it in JSON, checked here against the
// instance: every item in exactly one listed bin, every used bin within its
// capacities, every unused one within 0, and the count of used bins.
std::string check_json_packing(const nlohmann::json& doc, const std::string& instance_text) {
    // Reads the instance itself instead of relying on the decoder's reading. Splitting at white
    // space makes one-line instances and those with a line per bin the same. Names must be
    // distinct among the bins and among the items, as a second entry would overwrite the first in
    // the maps.
    std::istringstream in(instance_text);
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> capacity, demand;
    std::int64_t n, m, a, b;
    std::string name;
    in >> n;
    for (std::int64_t i = 0; i < n && in >> name >> a >> b; ++i) capacity[name] = {a, b};
    in >> m;
    for (std::int64_t j = 0; j < m && in >> name >> a >> b; ++j) demand[name] = {a, b};
    std::map<std::string, int> placed;
    std::int64_t used = 0;
    for (const auto& bin : doc["bins"]) {
        // at throws for a name that is not in the instance, so an invented bin, or below an
        // invented item, fails the test instead of counting as 0.
        const auto cap = capacity.at(bin["name"].get<std::string>());
        std::int64_t load1 = 0, load2 = 0;
        for (const auto& item : bin["items"]) {
            // A new entry starts at 0, so this counts over all bins together and also notices an
            // item listed twice in one bin.
            ++placed[item.get<std::string>()];
            load1 += demand.at(item.get<std::string>()).first;
            load2 += demand.at(item.get<std::string>()).second;
        }
        const bool is_used = bin["used"].get<bool>();
        // A bool adds 1 or 0.
        used += is_used;
        // An unused bin has 0 as its limit, not its capacity, so items of no demand may lie in it.
        if (load1 > (is_used ? cap.first : 0) || load2 > (is_used ? cap.second : 0))
            return "bin " + bin["name"].get<std::string>() + " is over its capacity";
    }
    // Goes through the instance's items, not the document's: an item that no bin lists gets a
    // fresh count of 0 here and is reported.
    for (const auto& d : demand)
        if (placed[d.first] != 1) return "item " + d.first + " is not placed once";
    if (doc["bins_used"] != used) return "bins_used is not the number of used bins";
    // Empty stands for a correct packing. The caller compares with "", so a failure prints the
    // reason.
    return "";
}

// The lines of standard error, without the program's name.
std::vector<std::string> message_lines(const std::string& err) {
    // The reverse of prefixed, but giving separate lines, so they can be compared with the JSON's
    // arrays of messages.
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.rfind("pack2opb-decode: ", 0) == 0 ? line.substr(17) : line);
    return lines;
}

// When the answer has no packing, the decoder looks for one with first fit and holds the solver's
// claim against it. Finding one refutes UNSATISFIABLE (status 1) but only supplements UNKNOWN
// (status 3). Finding none proves nothing by itself: "confirmed" appears only with a reason, such
// as three demands of 4 making 12 where two bins of 5 hold 10.
TEST(decode, first_fit_answers_when_the_solver_has_no_packing) {
    const std::string claim = "the solver reported no solution (s UNSATISFIABLE)\n";
    const std::string unsat = "c none\ns UNSATISFIABLE\n";
    const struct {
        const char* name;
        std::string instance;
        std::string answer;
        int status;
        std::string err;   // without the program's name
        // Only the part after "found by pack2opb-decode; ". It is a pointer so that null can say
        // that no packing is expected, and it then steers the checks on both the text and the
        // JSON.
        const char* found; // the note that marks first fit's packing, or null
    } cases[] = {
        {"a packing exists", read_file(instance_path), unsat, 1,
         "the solver reported no solution, but a packing with 2 bins exists\n",
         "the solver reported no solution"},
        {"a packing with one bin", "1 a 5 5\n2 i 1 1 j 2 2\n", unsat, 1,
         "the solver reported no solution, but a packing with 1 bin exists\n",
         "the solver reported no solution"},
        {"all bins together are too small: confirmed", "2 a 5 5 b 5 5\n3 i 4 1 j 4 1 k 4 1\n",
         unsat, 3,
         claim + "confirmed: the first capacities of all bins add up to 10, less than the total "
                 "first demand 12\n",
         nullptr},
        {"the second resource too small", "2 a 5 5 b 5 5\n3 i 1 4 j 1 4 k 1 4\n", unsat, 3,
         claim + "confirmed: the second capacities of all bins add up to 10, less than the total "
                 "second demand 12\n",
         nullptr},
        {"an item larger than every bin: confirmed", "2 a 10 10 b 10 10\n1 i 11 1\n", unsat, 3,
         "item 'i' (11, 1) fits in no bin\n" + claim + "confirmed: an item fits in no bin\n",
         nullptr},
        // All three fit in a together (3 + 1 - 1), but by decreasing demand
        // the item of 1 comes before the one of -1 and finds no room.
        {"a packing that first fit misses", "1 a 3 3\n3 i 3 3 j -1 -1 k 1 1\n", unsat, 3,
         claim + "no packing found by first fit either\n", nullptr},
        {"UNKNOWN, and first fit finds one", read_file(instance_path), "s UNKNOWN\n", 3,
         "the solver found no packing; first fit finds one with 2 bins\n",
         "the solver found no packing"},
        {"UNKNOWN, and first fit finds none", "1 a 5 5\n1 i 6 1\n", "s UNKNOWN\n", 3,
         "item 'i' (6, 1) fits in no bin\nthe solver reported no solution (s UNKNOWN)\n", nullptr},
        {"an objective but no v line, and first fit finds none", "1 a 3 3\n3 i 3 3 j -1 -1 k 1 1\n",
         "o 1\n", 3, "the answer holds no solution (no 'v' line)\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const scratch_folder scratch;
        const std::string path = scratch.file("second-opinion.in");
        write_file(path, c.instance);
        // The text output names the finder; the JSON document tells the same.
        run_result text = run_program(decoder, {path}, c.answer);
        EXPECT_EQ(text.exit_status, c.status);
        EXPECT_EQ(text.err, prefixed(c.err));
        // A search suffices for the text. That the packing itself is right is checked on the JSON,
        // by check_json_packing.
        if (c.found)
            EXPECT_NE(text.out.find(std::string("found by pack2opb-decode; ") + c.found + "\n"),
                      std::string::npos)
                << text.out;
        else // no packing: the bound, or why there is none
            EXPECT_TRUE(text.out.rfind("the lower bound is ", 0) == 0 ||
                        text.out.rfind("no packing exists: ", 0) == 0)
                << text.out;

        run_result r = run_program(decoder, {"--json", path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.err, prefixed(c.err));
        nlohmann::json doc = nlohmann::json::parse(r.out);
        // Only a refuted claim is a violation; the rest are notes, and the
        // packing's last line is the last note.
        const nlohmann::json lines = message_lines(r.err);
        EXPECT_EQ(doc["violations"], c.status == 1 ? lines : nlohmann::json::array());
        nlohmann::json notes = c.status == 1 ? nlohmann::json::array() : lines;
        // This note is printed under the packing on standard output and not on standard error, so
        // the message lines lack it and it is added for the comparison.
        if (c.found) notes.push_back(std::string("found by pack2opb-decode; ") + c.found);
        EXPECT_EQ(doc["notes"], notes);
        if (c.found) {
            EXPECT_EQ(doc["found_by"], "pack2opb-decode");
            // First fit's packing is tested against the instance and not against fixed text, so it
            // holds for each of these instances.
            EXPECT_EQ(check_json_packing(doc, c.instance), "");
            // The packing shown is first fit's own, so the two counts have to agree.
            EXPECT_EQ(doc["first_fit_bins"], doc["bins_used"]);
        } else {
            EXPECT_FALSE(doc.contains("found_by"));
            EXPECT_TRUE(doc["bins"].is_null());
            EXPECT_TRUE(doc["bins_used"].is_null());
            // The search failed, so there is no number to give. A 0 would read as a packing
            // without bins.
            EXPECT_TRUE(doc["first_fit_bins"].is_null());
        }
    }
}

// Automatic readers rely on the same keys being there for each outcome, so the fields that do not
// apply are null or empty.
TEST(decode, one_json_document_for_every_outcome_of_a_readable_answer) {
    // violations holds violations of the instance or of the claim alone;
    // every other line on standard error is a note.
    const nlohmann::json none = nlohmann::json::array();
    const struct {
        const char* name;
        std::string answer;
        int status;
        const char* outcome;
        nlohmann::json status_field, objective, violations, notes, malformed;
        // Whether bins are printed at all, be it the solver's packing or first fit's. Together
        // with the status it tells which: with status 0 the packing is the solver's.
        bool packing;
    } cases[] = {
        {"UNKNOWN, answered by first fit",
         "s UNKNOWN\n",
         3,
         "no_solution",
         "UNKNOWN",
         nullptr,
         none,
         {"the solver found no packing; first fit finds one with 2 bins"},
         nullptr,
         true},
        {"a violating answer",
         "s SATISFIABLE\no 1\nv x1 x4 x5 x6 x7\n",
         1,
         "violations",
         "SATISFIABLE",
         1,
         {"bin 'bin1' holds a second load of 23, more than its capacity 20"},
         none,
         nullptr,
         false},
        {"a refuted claim",
         "s UNSATISFIABLE\n",
         1,
         "refuted",
         "UNSATISFIABLE",
         nullptr,
         {"the solver reported no solution, but a packing with 2 bins exists"},
         none,
         nullptr,
         true},
        {"a confirmed claim",
         "s UNSATISFIABLE\n",
         3,
         "no_solution",
         "UNSATISFIABLE",
         nullptr,
         none,
         {"the solver reported no solution (s UNSATISFIABLE)",
          "confirmed: the first capacities of all bins add up to 25, less than the total first "
          "demand 30"},
         nullptr,
         false},
        {"a malformed answer", "o 4\nv x1 x2 y3\n", 4, "malformed", nullptr, 4, none, none,
         "standard input: line 2: expected a literal such as x3 or -x3, found 'y3'", false},
        {"a valid answer", "s OPTIMUM FOUND\n" + valid_values, 0, "valid", "OPTIMUM FOUND", nullptr,
         none, none, nullptr, true},
    };
    const scratch_folder scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The confirmed claim needs items that all bins together cannot hold.
        std::string path = instance_path;
        // Chosen by the row's name, so renaming that row would quietly give it the fixture's
        // instance, where the claim is false. The replacement also has three bins, as bin_count is
        // checked for all rows, and its first demands of 30 exceed the 10 + 10 + 5 there is.
        if (std::string(c.name) == "a confirmed claim") {
            path = scratch.file("too-large.in");
            write_file(path, "3 bin1 10 20 bin2 10 20 bin3 5 5\n3 a 10 1 b 10 1 c 10 1\n");
        }
        run_result r = run_program(decoder, {"--json", path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["outcome"], c.outcome);
        EXPECT_EQ(doc["status"], c.status_field);
        EXPECT_EQ(doc["objective"], c.objective);
        EXPECT_EQ(doc["bin_count"], 3);
        EXPECT_EQ(doc["violations"], c.violations);
        nlohmann::json notes = c.notes;
        // A packing with a status other than 0 is first fit's and carries a closing note. That
        // note is on standard output, so the rows leave it out of their notes, which are also
        // compared with standard error.
        if (c.packing && c.status != 0)
            notes.push_back(c.status == 1
                                ? "found by pack2opb-decode; the solver reported no solution"
                                : "found by pack2opb-decode; the solver found no packing");
        EXPECT_EQ(doc["notes"], notes);
        EXPECT_EQ(doc["malformed"], c.malformed);
        // The fields up to the trailing text must be present with their neutral values, as no row
        // has a skipped line, a hint, an oversized item or text after the items.
        EXPECT_EQ(doc["skipped_lines"],
                  nlohmann::json::parse(R"({"count": 0, "first_line": null, "first_text": null})"));
        EXPECT_TRUE(doc["hint"].is_null());
        EXPECT_EQ(doc["items_fitting_no_bin"], 0);
        EXPECT_TRUE(doc["text_after_last_item"].is_null());
        // Standard error holds the same lines, the malformed one too.
        std::vector<std::string> lines = c.violations;
        for (const auto& note : c.notes) lines.push_back(note);
        if (!c.malformed.is_null()) lines.push_back(c.malformed);
        EXPECT_EQ(nlohmann::json(lines), nlohmann::json(message_lines(r.err)));
        // is_string is false for an absent key here, as the non-const lookup adds a null. So
        // absent and null both pass as not found.
        EXPECT_EQ(doc["found_by"].is_string(), c.packing && c.status != 0);
        std::int64_t counted = 0;
        for (const auto& kind : doc["violation_counts"].items()) counted += kind.value().get<int>();
        // The counts cover broken rules of the instance only. A refuted claim has its line in
        // "violations" but leaves each count at 0.
        EXPECT_EQ(counted, std::string(c.outcome) == "violations" ? 1 : 0);
        if (c.packing) {
            EXPECT_EQ(doc["bins_used"], 2);
            EXPECT_EQ(doc["optimal_by_bound"], true);
            // The solver's packing lists all three bins, the unused one too. First fit's lists
            // just the two it fills.
            EXPECT_EQ(doc["bins"].size(), c.status == 0 ? 3u : 2u);
        } else {
            EXPECT_TRUE(doc["bins"].is_null());
            EXPECT_TRUE(doc["bins_used"].is_null());
            EXPECT_TRUE(doc["optimal_by_bound"].is_null());
        }
    }
    // Usage errors and an unreadable instance stay on standard error.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--json"}, {"--json", "/nonexistent"}}) {
        run_result r = run_program(decoder, args, valid_values);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.out, "");
    }
}

// All three items are in the bin: -2^63 - 2^63 + 5 is -18446744073709551611, beyond 64 bits, and
// -2^63 + 1 - 1 is exactly the smallest 64-bit value. Both are below the capacities, so the
// packing is valid only if the sums do not wrap around: in 64 bits the first would become 5.
TEST(decode, json_loads_beyond_64_bits_are_exact_numbers) {
    const scratch_folder scratch;
    const std::string instance = scratch.file("wide.in");
    write_file(instance, "1 b 9223372036854775807 -1\n"
                         "3 i -9223372036854775808 -9223372036854775808 j -9223372036854775808 1 "
                         "k 5 -1\n");
    run_result r = run_program(decoder, {"--json", instance}, "v x1 x2 x3 x4\n");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The raw text is searched because the JSON library reads an integer of this size as a
    // floating-point number, which would lose the last digits. The parse below only shows that the
    // document is still well formed.
    EXPECT_NE(r.out.find("\"loads\": [-18446744073709551611, -9223372036854775808]"),
              std::string::npos)
        << r.out;
    EXPECT_NO_THROW(nlohmann::json::parse(r.out));
}

TEST(decode, control_bytes_in_names_never_reach_the_terminal) {
    // ESC [31m would colour a terminal; text and messages show it as \x1b,
    // JSON keeps it exact in its own escaping.
    const scratch_folder scratch;
    const std::string instance = scratch.file("escape.in");
    write_file(instance, "1\nb\x1b[31m 5 5\n2\ni\x1b[31m 1 1\nj\x7f 4 1\n");
    // x1 is missing, so the bin is not used while both items lie in it: 1 + 4 = 5 and 1 + 1 = 2.
    // This brings the bin's name into the messages on standard error.
    run_result text = run_program(decoder, {instance}, "v x2 x3\n");
    EXPECT_EQ(text.exit_status, 1);
    EXPECT_EQ(text.err,
              "pack2opb-decode: bin 'b\\x1b[31m' is not used but holds a first load of 5, more "
              "than 0\n"
              "pack2opb-decode: bin 'b\\x1b[31m' is not used but holds a second load of 2, more "
              "than 0\n");
    // First fit refutes this claim and prints its packing, which brings the names of the bin and
    // the items to standard output. The searches for the escaped forms make sure that the names
    // were printed and not just dropped.
    text = run_program(decoder, {instance}, "s UNSATISFIABLE\n");
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.out.find('\x7f'), std::string::npos);
    EXPECT_NE(text.out.find("i\\x1b[31m"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("j\\x7f"), std::string::npos) << text.out;
    run_result json = run_program(decoder, {"--json", instance}, "s UNSATISFIABLE\n");
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos);
    // Parsing undoes the JSON escape and gives back the exact byte, so no information is lost
    // although the raw ESC is not in the document.
    EXPECT_EQ(nlohmann::json::parse(json.out)["bins"][0]["name"], "b\x1b[31m");
}

TEST(decode, a_closed_standard_input_is_not_the_instance) {
    // With fd 0 closed, the instance would be opened as fd 0 and read again as
    // the answer; its tail, which the instance reader leaves alone, looks like
    // a valid answer.
    const scratch_folder scratch;
    const std::string instance = scratch.file("tail.in");
    write_file(instance, read_file(instance_path) + "c\n" + valid_values);
    int status = 0;
    // "<&-" closes standard input before the program starts. "2>&1" then puts the warning and the
    // error into the captured output, where their order can be checked as well.
    std::string out = run_shell(decoder + " " + instance + " <&- 2>&1", &status);
    EXPECT_EQ(status, 2);
    const std::string tail = "pack2opb-decode: " + instance +
                             ": line 10: text after the last item, 'c': is the item count (4) "
                             "right?\n";
    EXPECT_EQ(out, tail + "pack2opb-decode: standard input: read error: Bad file descriptor\n");
    // The same with the "-" written out, which must not take another path than the missing operand
    // does.
    out = run_shell(decoder + " " + instance + " - <&- 2>&1", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, tail + "pack2opb-decode: standard input: read error: Bad file descriptor\n");
    // A closed standard output is a write error, not a silent success.
    const std::string answer = scratch.file("tail.answer");
    write_file(answer, valid_values);
    // The order of the redirections matters: standard error is first sent to the captured output,
    // and only then is standard output closed. The other way round, standard error would have
    // nowhere to go.
    out = run_shell(decoder + " " + instance + " " + answer + " 2>&1 >&-", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, tail + "pack2opb-decode: write error: Bad file descriptor\n");
}

TEST(decode, write_errors_are_reported) {
    int status = 0;
    // Writing to /dev/full fails with "No space left on device", as a full disk would. Standard
    // error is pointed at the captured output first, so the message is not lost there too.
    std::string err = run_shell(decoder + " --help 2>&1 >/dev/full", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "pack2opb-decode: write error: No space left on device\n");
    // The values come through a here-document. The quotes around EOF keep the shell from expanding
    // anything in them, and valid_values has to end with a newline for the closing EOF to stand on
    // a line of its own.
    err = run_shell(decoder + " " + instance_path + " 2>&1 >/dev/full <<'EOF'\n" + valid_values +
                        "EOF\n",
                    &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "pack2opb-decode: write error: No space left on device\n");
}

TEST(decode, both_operands_standard_input_is_refused_before_reading) {
    // Standard input is a FIFO that stays open and silent: reading it first
    // would wait until the timeout (status 124).
    const scratch_folder scratch;
    int status = 0;
    // Opening the FIFO for reading and writing does not block, and as the shell itself then holds
    // a writing end, a reader never sees the end of the input. The name can be removed at once,
    // since descriptor 3 keeps the FIFO alive. The final echo adds the status to the output, as
    // its own success is what the shell returns.
    std::string err = run_shell("bash -c 'f=" + scratch.file("fifo") +
                                    "; mkfifo \"$f\"; exec 3<>\"$f\"; rm \"$f\"; "
                                    "timeout 10 " +
                                    decoder + " - - 2>&1 <&3; echo \" $?\"'",
                                &status);
    EXPECT_EQ(err, "pack2opb-decode: INSTANCE and ANSWER cannot both be standard input\n 2\n");
}

TEST(decode, an_endless_bad_answer_is_cut_off_at_once) {
    // A gigabyte of NUL bytes, or of one endless objective: the message needs
    // 41 bytes, and the generator is cut off (128 + SIGPIPE).
    std::string nul;
    // The doubled backslash makes four visible characters for each NUL. The forty bytes shown
    // become 160 characters, so the cut is counted in bytes of the answer and not in characters of
    // the message.
    for (int k = 0; k < 40; ++k) nul += "\\x00";
    const struct {
        const char* name;
        std::string generator;
        std::string message;
    } cases[] = {
        {"NUL bytes", "head -c 1000000000 /dev/zero",
         "line 1: expected a line of kind c, s, o or v, found '" + nul + "...'"},
        {"an endless objective", "(printf \"o \"; yes 1 | tr -d \"\\n\") | head -c 1000000000",
         "line 1: the objective value is out of range, found '" + std::string(40, '1') + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        // bash is called by name for its PIPESTATUS array. The last two entries are the program
        // that feeds the decoder and the decoder itself: 141 is 128 + 13, an end by SIGPIPE, and 4
        // is a malformed answer. The generators use double quotes only, as the whole command
        // stands in single ones.
        std::string out =
            run_shell("bash -c '" + c.generator + " | " + decoder + " " + instance_path +
                          " 2>&1; echo \"${PIPESTATUS[-2]} ${PIPESTATUS[-1]}\"'",
                      &status);
        EXPECT_EQ(out,
                  "the lower bound is 2 (the capacity bound)\npack2opb-decode: standard input: " +
                      c.message + "\n141 4\n");
    }
}

} // namespace

TEST(decode, the_resources_named_where_the_user_names_them) {
    const scratch_folder scratch;
    const std::string l2 = scratch.file("l2.in"), short_of = scratch.file("short.in");
    // Three items of 6 in bins of 10, so L2 on the first resource decides and its name has to
    // appear in the bound's line.
    write_file(l2, "3\na 10 10\nb 10 10\nc 10 10\n3\ni 6 1\nj 6 1\nk 6 1\n");
    // Three first demands of 9 make 27, but the two bins hold 20 together, so the resource itself
    // is named as the reason that no packing exists.
    write_file(short_of, "2\na 10 10\nb 10 10\n3\ni 9 1\nj 9 1\nk 9 1\n");
    // Places item1, item2 and item3 all in bin1, for a second load of 8 + 6 + 9 = 23.
    const std::string over = "v x1 x2 x4 x5 x6 x15\n";
    const struct {
        const char* name;
        // The two fragments are the same statement without and with the user's names. Each must be
        // a part of the output, not the whole of it.
        std::string instance, answer, unnamed, named;
    } cases[] = {
        {"a load over a capacity", instance_path, over,
         "bin 'bin1' holds a second load of 23, more than its capacity 20",
         "bin 'bin1' holds a memory load of 23, more than its capacity 20"},
        // Values that print no packing: the text's loads name the resources
        // too (the_text_names_the_resources_after_the_loads_...).
        {"the bound that decides", l2, "v x1\n", "the lower bound is 3 (L2 bound, first resource)",
         "the lower bound is 3 (L2 bound, cores)"},
        {"a resource short in all bins", short_of, "s UNKNOWN\n",
         "no packing exists: the first capacities of all bins add up to 20, less than the total "
         "first demand 27",
         "no packing exists: the cores capacities of all bins add up to 20, less than the total "
         "cores demand 27"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result plain = run_program(decoder, {c.instance}, c.answer);
        // The same run but for the option, so any difference from the plain one is due to the
        // names.
        const run_result named =
            run_program(decoder, {"--resources", "cores,memory", c.instance}, c.answer);
        EXPECT_NE((plain.out + plain.err).find(c.unnamed), std::string::npos)
            << plain.out << plain.err;
        EXPECT_NE((named.out + named.err).find(c.named), std::string::npos)
            << named.out << named.err;
        EXPECT_EQ(named.exit_status, plain.exit_status);
        // Nothing else differs.
        std::string renamed = plain.out + plain.err;
        // Swaps the one fragment in the plain output and then demands equality. A second place
        // that used the names, or one that kept "first" or "second" by mistake, would therefore
        // fail. The fragment is known to be there only if the check above passed.
        renamed.replace(renamed.find(c.unnamed), c.unnamed.size(), c.named);
        EXPECT_EQ(named.out + named.err, renamed);
    }
    // The JSON names them in the order of the loads, whatever the outcome.
    run_result r = run_program(decoder, {"--json", instance_path}, valid_values);
    EXPECT_EQ(nlohmann::json::parse(r.out)["resources"],
              nlohmann::json::array({"first", "second"}));
    // The answer is empty and so malformed, but the names are still in the document. A character
    // outside ASCII and the quotes come back unchanged after parsing.
    r = run_program(decoder, {"--json", "--resources=c\xc3\xb6res,\"mem\"", instance_path}, "");
    EXPECT_EQ(r.exit_status, 4);
    EXPECT_EQ(nlohmann::json::parse(r.out)["resources"],
              nlohmann::json::array({"c\xc3\xb6res", "\"mem\""}));
}

// The last line of a document's text: the note under a packing, or the
// bound's line where none is printed.
std::string last_line(std::string text) {
    // The closing newline goes first, or the last line found would be the empty text after it. The
    // argument is a copy, so the caller's output stays as it was.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// The three forms of output are made from the same answer, and a user may see just one of them. So
// the status, the messages, the printed packing and its last line must agree in all three.
TEST(decode, the_text_the_json_and_the_drawing_say_the_one_verdict) {
    const std::string three = "v x1 x2 x3 x4 x9 x10 x15\n";
    const std::string bound = "the lower bound is 2 (the capacity bound)";
    const struct {
        const char* name;
        std::string answer;
        int status;
        const char* outcome;
        // Decides whether "found_by" may be in the document. A packing can be printed without it,
        // which then is the solver's.
        bool found_here;  // the packing printed is first fit's
        std::string last; // the text's last line: the packing's note, or the bound
    } cases[] = {
        {"the solver's packing, claimed optimal", "s OPTIMUM FOUND\n" + valid_values, 0, "valid",
         false,
         "2 of 3 bins used, the fewest possible: " + bound +
             "; proved optimal by the solver (s OPTIMUM FOUND)"},
        {"the solver's packing, which first fit beats", "s SATISFIABLE\n" + three, 0, "valid",
         false, "first fit finds a packing with 2 bins, fewer than the solver's 3"},
        {"a claimed optimum that first fit beats", "s OPTIMUM FOUND\n" + three, 1, "refuted", true,
         "found by pack2opb-decode; the solver claimed an optimum with more bins"},
        {"a claim of no solution that first fit refutes", "s UNSATISFIABLE\n", 1, "refuted", true,
         "found by pack2opb-decode; the solver reported no solution"},
        {"no values: first fit answers", "s UNKNOWN\n", 3, "no_solution", true,
         "found by pack2opb-decode; the solver found no packing"},
        {"values that violate the instance", "s SATISFIABLE\nv x1 x2 x4 x5 x8 x10 x15\n", 1,
         "violations", false, bound},
        {"a malformed answer", "s SATISFIABLE\nv x1 y2\n", 4, "malformed", false, bound},
        {"another instance's answer", "s SATISFIABLE\nv x1 x16\n", 4, "malformed", false, bound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result text = run_program(decoder, {instance_path}, c.answer);
        const run_result json = run_program(decoder, {"--json", instance_path}, c.answer);
        const run_result svg = run_program(decoder, {"--svg", instance_path}, c.answer);
        EXPECT_EQ(text.exit_status, c.status) << text.err;
        EXPECT_EQ(json.exit_status, c.status);
        EXPECT_EQ(svg.exit_status, c.status);
        // The same lines on standard error, whatever the output.
        EXPECT_EQ(json.err, text.err);
        EXPECT_EQ(svg.err, text.err);
        EXPECT_EQ(last_line(text.out), c.last);
        const nlohmann::json doc = nlohmann::json::parse(json.out);
        EXPECT_EQ(doc["outcome"], c.outcome);
        // The bound's line comes last only where no packing is printed, so the rows need no field
        // of their own for this.
        const bool printed = c.last != bound;
        EXPECT_EQ(doc["bins"].is_null(), !printed);
        EXPECT_EQ(doc.contains("found_by"), c.found_here);
        // A note under the packing ends the JSON's notes too.
        if (printed && c.last.find(" bins used") == std::string::npos) {
            EXPECT_EQ(doc["notes"].back(), c.last);
        }
        // The drawing: the bins where a packing is printed, with the same
        // last line in its heading; the notice of why not elsewhere.
        EXPECT_EQ(svg.out.find("<g class=\"bin ") != std::string::npos, printed);
        if (printed) {
            const std::size_t title = svg.out.find("<title>");
            ASSERT_NE(title, std::string::npos);
            const std::string heading =
                svg.out.substr(title, svg.out.find("</title>", title) - title);
            std::string last = c.last; // as XML text: its apostrophes escaped
            // The replacement holds no apostrophe itself, so the search can go on from the same
            // place without finding it again. "the solver's 3" becomes "the solver&apos;s 3".
            for (std::size_t k = last.find('\''); k != std::string::npos; k = last.find('\'', k))
                last.replace(k, 1, "&apos;");
            EXPECT_NE(heading.find(last), std::string::npos) << heading;
        } else {
            // Without a packing there is still a drawing, with a heading, rather than empty
            // output.
            EXPECT_NE(svg.out.find("class=\"heading\""), std::string::npos);
        }
    }
}

// The full text is compared because the point is the layout: the names come after each load, and
// the loads before them must stay aligned to the right, such as "14/20" over " 9/20".
TEST(decode, the_text_names_the_resources_after_the_loads_where_the_user_names_them) {
    const std::string claimed = "s OPTIMUM FOUND\no 2\n" + valid_values;
    const std::string summary = "2 of 3 bins used, the fewest possible: the lower bound is 2 (the "
                                "capacity bound)";
    // A name may hold a blank but is otherwise shown byte by byte when it could act on the
    // terminal: U+0085 is a control character of two bytes, and U+202E reverses the direction of
    // the text after it. First fit's row lists two bins only, with zero in bin1, as it leaves bin3
    // unopened.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string answer;
        int status;
        std::string out;
    } cases[] = {
        {"unnamed, the loads alone", {}, claimed, 0, valid_packing_for("OPTIMUM FOUND")},
        {"named, each load followed by its resource, the columns still aligned",
         {"--resources", "cores,memory"},
         claimed,
         0,
         "bin1  9/10 cores  14/20 memory  item1 item2\n"
         "bin2  1/10 cores   9/20 memory  item3\n"
         "bin3   0/5 cores    0/5 memory  unused  zero\n" +
             summary + "; proved optimal by the solver (s OPTIMUM FOUND)\n"},
        {"names of other lengths, with a blank",
         {"--resources=c,main memory"},
         claimed,
         0,
         "bin1  9/10 c  14/20 main memory  item1 item2\n"
         "bin2  1/10 c   9/20 main memory  item3\n"
         "bin3   0/5 c    0/5 main memory  unused  zero\n" +
             summary + "; proved optimal by the solver (s OPTIMUM FOUND)\n"},
        {"a name's characters that could steer a terminal shown as \\xHH",
         {"--resources", "c\xc2\x85,m\xe2\x80\xaem"},
         claimed,
         0,
         "bin1  9/10 c\\xc2\\x85  14/20 m\\xe2\\x80\\xaem  item1 item2\n"
         "bin2  1/10 c\\xc2\\x85   9/20 m\\xe2\\x80\\xaem  item3\n"
         "bin3   0/5 c\\xc2\\x85    0/5 m\\xe2\\x80\\xaem  unused  zero\n" +
             summary + "; proved optimal by the solver (s OPTIMUM FOUND)\n"},
        {"first fit's packing, named as the solver's would be",
         {"--resources", "cores,memory"},
         "s UNKNOWN\n",
         3,
         "bin1  9/10 cores  14/20 memory  item1 item2 zero\n"
         "bin2  1/10 cores   9/20 memory  item3\n" +
             summary + "\n" + answered_note},
        {"no packing printed: the bound's line alone",
         {"--resources", "cores,memory"},
         "s UNKNOWN\n" + std::string("v x1\n"),
         1,
         "the lower bound is 2 (the capacity bound)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        // The instance comes after the options, so that "--resources" takes the names as its
        // value.
        args.push_back(instance_path);
        const run_result r = run_program(decoder, args, c.answer);
        EXPECT_EQ(r.exit_status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// The instances need 3 bins while the totals alone allow 2, so the pattern bound is the one that
// proves first fit's packing the best. The test then verifies the proof given with it by brute
// force, without relying on how the decoder found it.
TEST(decode, the_pattern_bound_decides_where_the_others_fall_short) {
    // The two numbers of a bin or of an item: capacities in the one list, demands in the other.
    struct shape {
        std::int64_t a, b;
    };
    struct {
        const char* what;
        std::vector<shape> bins, items;
    } cases[] = {
        // The demands add up to 33 and 37, which two bins would hold, and
        // no two items but small ones share a bin well enough.
        {"three equal bins",
         {{17, 19}, {17, 19}, {17, 19}},
         {{6, 9}, {2, 3}, {6, 6}, {6, 2}, {5, 9}, {3, 2}, {5, 6}}},
        // Each bin holds so many of six items: 3, 2, 1 and 1. Were there
        // bins enough of the first kind, two would do; counting each kind's
        // bins, three are needed.
        {"four different bins",
         {{19, 18}, {14, 12}, {3, 20}, {15, 4}},
         {{8, 0}, {2, 9}, {5, 7}, {3, 8}, {2, 8}, {8, 0}, {4, 2}}},
        // 45 in bins of 23, but the bin that holds 15 has room for 4 or 5
        // alone, and 10 and 11 leave no room for either.
        {"one resource", {{23, 0}, {23, 0}, {23, 0}}, {{4, 0}, {5, 0}, {10, 0}, {11, 0}, {15, 0}}},
    };
    // Each as it stands, and at scales where no dynamic programme takes
    // the loads one by one.
    const std::int64_t scales[] = {1, 50021, 5000011};
    // Multiplying every number by the same factor changes nothing about which items fit together,
    // so the answer has to be 3 at each scale.
    for (const auto& base : cases)
        for (const std::int64_t times : scales) {
            // A copy, so that each scale starts from the numbers in the table and not from those
            // already multiplied.
            auto k = base;
            SCOPED_TRACE(std::string(k.what) + ", every number times " + std::to_string(times));
            // Scales the bins and the items alike; the comma joins both assignments into the one
            // statement of the loop.
            for (std::vector<shape>* list : {&k.bins, &k.items})
                for (shape& s : *list) s.a *= times, s.b *= times;
            const scratch_folder scratch;
            const std::string path = scratch.file("patterns.in");
            std::string text = std::to_string(k.bins.size()) + "\n";
            for (std::size_t i = 0; i < k.bins.size(); ++i)
                text += "b" + std::to_string(i + 1) + " " + std::to_string(k.bins[i].a) + " " +
                        std::to_string(k.bins[i].b) + "\n";
            text += std::to_string(k.items.size()) + "\n";
            for (std::size_t j = 0; j < k.items.size(); ++j)
                text += "i" + std::to_string(j + 1) + " " + std::to_string(k.items[j].a) + " " +
                        std::to_string(k.items[j].b) + "\n";
            write_file(path, text);
            // With no packing from the solver, first fit supplies one. Its 3 bins have to meet the
            // bound of 3 for the text to say "the fewest possible".
            run_result r = run_program(decoder, {path}, "s UNKNOWN\n");
            EXPECT_EQ(r.exit_status, 3);
            EXPECT_NE(
                r.out.find("3 of " + std::to_string(k.bins.size()) +
                           " bins used, the fewest possible: the lower bound is 3 (the pattern "
                           "bound)\n"),
                std::string::npos)
                << r.out;
            r = run_program(decoder, {"--json", path}, "s UNKNOWN\n");
            const nlohmann::json doc = nlohmann::json::parse(r.out);
            EXPECT_EQ(doc["lower_bound"], 3);
            EXPECT_EQ(doc["bound_by"], "patterns");
            // The certificate, checked the plain way: each bin's value at least
            // the weight of every set of items that fits in it, the total their
            // sum, and 3 the fewest bins whose values reach it.
            const nlohmann::json& c = doc["bound_certificate"];
            // ASSERT, because the weights and values are indexed by item and bin below. With fewer
            // entries those lookups would go past the end.
            ASSERT_EQ(c["weights"].size(), k.items.size());
            ASSERT_EQ(c["bin_values"].size(), k.bins.size());
            std::int64_t total = 0;
            for (const auto& w : c["weights"]) {
                // A negative weight would lower the total, and dropping its item would make a set
                // heavier, so the argument from the total needs weights of at least 0.
                EXPECT_GE(w.get<std::int64_t>(), 0);
                total += w.get<std::int64_t>();
            }
            EXPECT_EQ(c["total"], total);
            std::vector<std::int64_t> values;
            for (std::size_t i = 0; i < k.bins.size(); ++i) {
                const std::int64_t value = c["bin_values"][i];
                values.push_back(value);
                // Each number is one set of items, bit j standing for item j. With at most 7 items
                // there are at most 128 sets per bin, few enough to try them all.
                for (std::size_t set = 0; set < (std::size_t(1) << k.items.size()); ++set) {
                    std::int64_t l1 = 0, l2 = 0, w = 0;
                    for (std::size_t j = 0; j < k.items.size(); ++j)
                        if (set >> j & 1)
                            l1 += k.items[j].a, l2 += k.items[j].b,
                                w += c["weights"][j].get<std::int64_t>();
                    // Only sets that fit say anything about the bin. If none of them weighs more
                    // than the bin's value, then no packing can put more weight than that in it.
                    if (l1 <= k.bins[i].a && l2 <= k.bins[i].b) {
                        EXPECT_LE(w, value) << set;
                    }
                }
            }
            // Sorting through reverse iterators puts the largest values first.
            std::sort(values.rbegin(), values.rend());
            // Every item has to be placed, so the bins used must take the whole weight. If even
            // the two most valuable cannot, no two bins can, and 3 are needed. The next line shows
            // that three can take it, so this certificate proves 3 and no more.
            EXPECT_LT(values[0] + values[1], total);
            EXPECT_GE(values[0] + values[1] + values[2], total);
            // Without its time, the other bounds alone, and no certificate.
            r = run_program(decoder, {"--json", "--bound-time", "0", path}, "s UNKNOWN\n");
            const nlohmann::json without = nlohmann::json::parse(r.out);
            EXPECT_EQ(without["lower_bound"], 2);
            EXPECT_EQ(without["bound_by"], "capacity");
            EXPECT_TRUE(without["bound_certificate"].is_null());
        }
    // Where a packing meets the other bounds, it does not run.
    const run_result r = run_program(decoder, {"--json", instance_path}, valid_values);
    EXPECT_TRUE(nlohmann::json::parse(r.out)["bound_certificate"].is_null());
}
