// The campaign's parts on their own: solvers and their command lines, the
// decoder's JSON fields, the run records and the progress line (the tables
// have campaign_tables_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/decoder_verdict.hpp"
#include "campaign/json_fields.hpp"
#include "campaign/progress.hpp"
#include "campaign/record.hpp"
#include "campaign/solvers.hpp"
#include "run_program.hpp"

// Feeds fixed inputs to the campaign's parts and compares the exact text or value that comes out,
// so a change of wording in an error or progress line fails here too. A solver argument is parsed
// into a name and a command template, which is then filled with model and limit and, in one test,
// run by a real shell. A decoder's JSON goes into a run_record, and a record goes to text and
// back. The tests share no state and can run in any order. Those on solver commands rely on the
// machine having /bin/sh and an sh in PATH.
TEST(campaign_solvers, named_or_given_as_a_command) {
    const struct {
        const char* given;
        bool ok;
        std::string name_or_error;
    } cases[] = {
        {"clasp", true, "clasp"},
        {"sat4j", true, "sat4j"},
        {"roundingsat={model}", true, "roundingsat"},
        {"my-solver_2.1=run --limit {limit} {model}", true, "my-solver_2.1"},
        {"cplex", false, "unknown solver 'cplex': give clasp, sat4j or NAME=COMMAND"},
        {"Clasp", false, "unknown solver 'Clasp': give clasp, sat4j or NAME=COMMAND"},
        {"=run {model}", false, "solver '=run {model}' has no name before its '='"},
        {"a/b=run {model}", false,
         "solver name 'a/b' may hold only letters, digits, '-', '_' and '.'"},
        {"..=run {model}", false, "solver name '..' names no folder"},
        {"x=run --time {limit}", false,
         "the command of solver 'x' has no {model}: where does the model go?"},
        {"x=run\t{model}", false, "the command of solver 'x' holds a tab or a line end"},
    };
    // The last column is read by outcome: the parsed name where the argument is accepted, the full
    // error text where it is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        solver s;
        std::string error;
        EXPECT_EQ(parse_solver(c.given, s, error), c.ok);
        EXPECT_EQ(c.ok ? s.name : error, c.name_or_error);
    }
    // A built-in name brings its own template. The path arrives in single quotes while the limit,
    // a plain number, goes in bare.
    solver s;
    std::string error;
    ASSERT_TRUE(parse_solver("sat4j", s, error));
    EXPECT_EQ(command_for(s, "models/a.opb", 30),
              "java -jar /usr/share/java/org.sat4j.pb.jar Default 30 'models/a.opb'");
}

TEST(campaign_solvers, the_model_reaches_the_command_as_it_is_named) {
    // Whatever bytes the path holds, the shell hands it on whole, as one word.
    const std::string paths[] = {"plain.opb",   "two words.opb", "it's.opb", "$(touch x).opb",
                                 "a;b|c&d.opb", "'\"\\`*?.opb",  "-n"};
    // printf shows where the words end. If 'two words.opb' were split, the format would be used
    // twice and print "two|words.opb7|" instead of "two words.opb|7".
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const solver s{"echoer", "printf '%s|%s' {model} {limit}"};
        int status = 0;
        EXPECT_EQ(run_shell(command_for(s, path, 7), &status), path + "|7");
        EXPECT_EQ(status, 0);
    }
}

// The program is the first word after any leading assignments, so LC_ALL=C is passed over and sh
// is looked up. With -jar the file after it must exist as well, and its message leaves out PATH
// because a jar is not searched for there. An empty string means nothing is missing.
TEST(campaign_solvers, a_missing_program_is_named) {
    const struct {
        solver s;
        std::string missing;
    } cases[] = {
        {{"a", "/bin/sh -c {model}"}, ""},
        {{"a", "sh {model}"}, ""},
        {{"a", "LC_ALL=C sh {model}"}, ""},
        {{"a", "/nonexistent/solver {model}"},
         "solver 'a': /nonexistent/solver is not installed (not found in PATH)"},
        {{"a", "no-such-solver-here {model}"},
         "solver 'a': no-such-solver-here is not installed (not found in PATH)"},
        {{"a", "sh -jar /nonexistent.jar {model}"},
         "solver 'a': /nonexistent.jar is not installed"},
        {{"a", "{model}"}, "solver 'a' has no program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s.command);
        EXPECT_EQ(missing_program(c.s), c.missing);
    }
}

TEST(campaign_json, the_top_fields_of_a_document) {
    const std::string doc =
        "{\n  \"outcome\": \"valid\",\n  \"answer\": \"runs/a\\\\b "
        "\\\"q\\\"\\n\\u00e9\\ud83d\\ude00\",\n"
        "  \"objective\": -12,\n  \"status\": null,\n  \"nested\": {\"outcome\": \"no\", \"x\": "
        "[1, "
        "{\"y\": \"]}\"}]},\n  \"list\": [],\n  \"ok\": true,\n  \"bad\": false\n}\n";
    std::vector<json_field> fields;
    ASSERT_TRUE(read_json_fields(doc, fields));
    // Nested objects and lists count as one field each, whatever they hold. The string "]}" inside
    // the nested object must not be taken for its end, or the fields after it would be lost or
    // misread.
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(find_field(fields, "outcome")->text, "valid");
    EXPECT_EQ(find_field(fields, "answer")->text, "runs/a\\b \"q\"\n\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(find_field(fields, "objective")->text, "-12");
    EXPECT_TRUE(find_field(fields, "status")->is_null);
    EXPECT_TRUE(find_field(fields, "nested")->is_null); // no scalar
    EXPECT_EQ(find_field(fields, "ok")->text, "true");
    EXPECT_EQ(find_field(fields, "bad")->text, "false");
    EXPECT_EQ(find_field(fields, "x"), nullptr); // only the top object's

    // Among the less obvious refusals are half a surrogate pair, a list closed by a brace, text
    // after the object and a raw line feed inside a string.
    const char* malformed[] = {
        "",
        "[]",
        "{\"a\": 1,}",
        "{\"a\" 1}",
        "{\"a\": \"open}",
        "{\"a\": \"\\ud83d\"}",
        "{\"a\": \"\\q\"}",
        "{\"a\": tru}",
        "{\"a\": -}",
        "{\"a\": [1, 2}",
        "{\"a\": 1} x",
        "{\"a\": \"line\nfeed\"}",
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(read_json_fields(text, fields));
    }
    // The vector held eight fields after the first document, so this also shows that a good read
    // leaves none of them behind.
    EXPECT_TRUE(read_json_fields(" {} ", fields));
    EXPECT_TRUE(fields.empty());
}

TEST(campaign_record, written_and_read_back) {
    run_record r;
    r.instance = "rack 1";
    r.instance_file = "instances/rack 1.txt";
    r.solver = "clasp";
    // A backslash followed by the letter t, not a tab. The record's text must keep it apart from
    // the real tab in the message below, as tabs and line feeds separate its fields.
    r.command = "clasp --time-limit={limit}\\t {model}";
    r.time_limit_s = 60;
    r.memory_limit_mib = 2048;
    r.host = "node7";
    r.slurm_job = "4711";
    r.slurm_task = "3";
    r.wall_s = "12.345";
    r.cpu_s = "30.001";
    r.max_rss_kib = 123456;
    r.solver_exit = 143;
    r.killed = true;
    r.memout = true;
    r.within_limit = true;
    r.verdict = outcome::refuted;
    r.decoder_exit = 1;
    r.status = "OPTIMUM FOUND";
    r.bins_used = "26";
    r.found_by = "pack2opb-decode";
    r.lower_bound = "24";
    r.first_fit_bins = "25";
    r.optimal_by_bound = true;
    r.no_packing_exists = true;
    r.message = "line 2:\ta\\b\nc";
    run_record back;
    ASSERT_TRUE(parse_record(record_text(r), back));
    // Comparing texts alone would miss a field that record_text never writes, since both sides
    // would lack it. The checks of single fields below catch that.
    EXPECT_EQ(record_text(back), record_text(r));
    EXPECT_EQ(back.message, r.message);
    EXPECT_EQ(back.command, r.command);
    EXPECT_EQ(back.verdict, outcome::refuted);
    EXPECT_TRUE(back.killed && back.memout && back.within_limit);
    EXPECT_TRUE(back.optimal_by_bound && back.no_packing_exists);
    EXPECT_EQ(back.solver_exit, 143);
    EXPECT_EQ(back.memory_limit_mib, 2048);
    EXPECT_EQ(back.cpu_s, "30.001");
    EXPECT_EQ(back.found_by, "pack2opb-decode");

    // A record cut short, or with any one field lost or garbled, is no
    // record: a record of an earlier version, without the verdict, among them.
    const std::string text = record_text(r);
    EXPECT_FALSE(parse_record(text.substr(0, text.size() - 1), back));
    // Drops one line at a time. This needs the text to end in a line feed: without one, find gives
    // npos, end wraps to 0 and the loop starts over.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start) + 1;
        const std::string without = text.substr(0, start) + text.substr(end);
        EXPECT_FALSE(parse_record(without, back)) << text.substr(start, end - start);
        start = end;
    }
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\t60\n", "\tsixty\n"},
             {"outcome\trefuted\n", "outcome\trefused\n"},
             {"killed\tyes\n", "killed\ttrue\n"}}) {
        std::string garbled = text;
        // Each pattern must occur in the text as written above; if a field's value or format
        // changes, find gives npos and replace throws.
        garbled.replace(garbled.find(from), from.size(), to);
        EXPECT_FALSE(parse_record(garbled, back)) << to;
    }
    EXPECT_TRUE(parse_record(text + "later_field\tx\n", back)); // from a later version
}

TEST(campaign_record, takes_the_decoders_verdict_or_says_it_gave_none) {
    const std::string doc = R"({"outcome": "valid", "status": "SATISFIABLE", "lower_bound": 3,
        "no_packing_exists": false, "first_fit_bins": 4, "malformed": null,
        "found_by": "pack2opb-decode", "bins_used": 4, "optimal_by_bound": false, "bins": []})";
    run_record r;
    // Numbers are kept as the text they had in the JSON, and a null "malformed" leaves the message
    // empty.
    take_verdict(doc, "", r);
    EXPECT_EQ(r.verdict, outcome::valid);
    EXPECT_EQ(r.status, "SATISFIABLE");
    EXPECT_EQ(r.bins_used, "4");
    EXPECT_EQ(r.found_by, "pack2opb-decode");
    EXPECT_EQ(r.lower_bound, "3");
    EXPECT_EQ(r.first_fit_bins, "4");
    EXPECT_FALSE(r.optimal_by_bound);
    EXPECT_EQ(r.message, "");

    run_record m;
    take_verdict(R"({"outcome": "malformed", "malformed": "line 1: expected a value",
        "optimal_by_bound": true, "no_packing_exists": true, "bins_used": null})",
                 "", m);
    EXPECT_EQ(m.verdict, outcome::malformed);
    EXPECT_EQ(m.message, "line 1: expected a value");
    // Both flags are taken even though the answer was malformed: they do not depend on the
    // outcome.
    EXPECT_TRUE(m.optimal_by_bound && m.no_packing_exists);
    EXPECT_EQ(m.bins_used, "");

    // No document, no outcome in it, or one the decoder never gives.
    for (const char* json : {"", "{}", R"({"outcome": null})", R"({"outcome": "bad_instance"})",
                             R"({"outcome": "decoder_failed"})", R"({"outcome": "passed"})"}) {
        run_record f;
        // "bad_instance" and "decoder_failed" are real outcome names, so looking the name up is
        // not enough to accept it from a decoder. The message is then the decoder's error output
        // without its trailing line ends.
        take_verdict(json, "pack2opb-decode: out of memory\n\n", f);
        EXPECT_EQ(f.verdict, outcome::decoder_failed) << json;
        EXPECT_EQ(f.message, "pack2opb-decode: out of memory") << json;
    }
}

TEST(outcome_names, each_outcome_has_one_name_read_back_as_itself) {
    std::vector<std::string> seen;
    for (outcome o : {outcome::valid, outcome::violations, outcome::refuted, outcome::malformed,
                      outcome::no_solution, outcome::bad_instance, outcome::decoder_failed}) {
        const std::string name(outcome_name(o));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0) << name;
        seen.push_back(name);
        // Starts from a different outcome, so a lookup that returns true without setting it is
        // caught.
        outcome back = o == outcome::valid ? outcome::malformed : outcome::valid;
        ASSERT_TRUE(outcome_named(name, back)) << name;
        EXPECT_EQ(back, o) << name;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"valid", "violations", "refuted", "malformed",
                                              "no_solution", "bad_instance", "decoder_failed"}));
    // A refused name, even one wrong only in case, leaves the caller's value as it was.
    outcome o = outcome::valid;
    EXPECT_FALSE(outcome_named("Valid", o));
    EXPECT_FALSE(outcome_named("", o));
    EXPECT_EQ(o, outcome::valid);
}

TEST(campaign_progress, done_running_left_and_the_time_to_go) {
    const struct {
        long total, slots, done;
        double runtime;
        std::string text;
    } cases[] = {
        {10, 3, 0, 0, "pack2opb-campaign: 0 of 10 runs done, 3 running, 7 left"},
        {10, 3, 2, 20, "pack2opb-campaign: 2 of 10 runs done, 3 running, 5 left, about 30 s to go"},
        {10, 3, 8, 80, "pack2opb-campaign: 8 of 10 runs done, 2 running, 0 left, about 10 s to go"},
        {10, 3, 10, 100, "pack2opb-campaign: 10 of 10 runs done, 0 running, 0 left"},
        {100, 2, 10, 1200,
         "pack2opb-campaign: 10 of 100 runs done, 2 running, 88 left, about 2 h to go"},
        {100, 10, 10, 1200,
         "pack2opb-campaign: 10 of 100 runs done, 10 running, 80 left, about 18 min to go"},
    };
    // Running is the smaller of the slots and the unfinished runs; left is the rest. The runtime
    // is summed over the finished runs: 1200 s for 10 runs is 120 s each, and 90 unfinished runs
    // in 10 slots take 9 * 120 = 1080 s, or 18 min. No time is given before the first run ends,
    // when there is no mean yet, nor after the last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(progress_text(c.total, c.slots, c.done, c.runtime), c.text);
    }
}
