// The mistakes that would otherwise pass in silence, named by the decoder in
// its text, its JSON document and its drawing: items that fit in no bin,
// text after the instance's last item, an answer cut short, values without
// a status line; and the faults of hostile input: a standard error that
// cannot be written, variables below the range, controls in names.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "decode_fixture.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

// The lines of standard error, without the program's name.
nlohmann::json message_lines(const std::string& err) {
    nlohmann::json lines = nlohmann::json::array();
    std::size_t start = 0;
    while (start < err.size()) {
        const std::size_t end = err.find('\n', start);
        std::string line = err.substr(start, end - start);
        if (line.rfind("pack2opb-decode: ", 0) == 0) line = line.substr(17);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST(diagnostics, items_that_fit_in_no_bin_are_named_and_prove_there_is_no_packing) {
    std::string many = "2 a 64 256 b 64 256\n14\n";
    for (int k = 1; k <= 14; ++k) many += "vm" + std::to_string(k) + " 65 1\n";
    const struct {
        const char* name;
        std::string instance;
        std::string answer;
        int status;
        std::vector<std::string> unfit; // the lines that name them
        std::int64_t count;
        std::string last_note; // the line after them
    } cases[] = {
        {"too large in the first resource",
         "2 a 64 256 b 32 512\n2 ok 8 8 big 65 8\n",
         "s UNSATISFIABLE\n",
         3,
         {"item 'big' (65, 8) fits in no bin"},
         1,
         "confirmed: an item fits in no bin"},
        {"too large in the second resource",
         "2 a 64 256 b 32 512\n2 big 8 513 ok 8 8\n",
         "s UNSATISFIABLE\n",
         3,
         {"item 'big' (8, 513) fits in no bin"},
         1,
         "confirmed: an item fits in no bin"},
        // 32 cores fit a and 300 GB fit b, but no one server holds both.
        {"in neither alone, but in no single bin",
         "2 a 64 256 b 16 512\n1 big 32 300\n",
         "s UNSATISFIABLE\n",
         3,
         {"item 'big' (32, 300) fits in no bin"},
         1,
         "confirmed: an item fits in no bin"},
        {"several: ten listed, the rest counted",
         many,
         "s UNKNOWN\n",
         3,
         {"item 'vm1' (65, 1) fits in no bin", "item 'vm2' (65, 1) fits in no bin",
          "item 'vm3' (65, 1) fits in no bin", "item 'vm4' (65, 1) fits in no bin",
          "item 'vm5' (65, 1) fits in no bin", "item 'vm6' (65, 1) fits in no bin",
          "item 'vm7' (65, 1) fits in no bin", "item 'vm8' (65, 1) fits in no bin",
          "item 'vm9' (65, 1) fits in no bin", "item 'vm10' (65, 1) fits in no bin",
          "... and 4 more items that fit in no bin"},
         14,
         "the solver reported no solution (s UNKNOWN)"},
        {"a solver's values, which cannot be valid",
         "1 a 10 10\n1 big 11 1\n",
         "v x1 x2\n",
         1,
         {"item 'big' (11, 1) fits in no bin"},
         1,
         "bin 'a' holds a first load of 11, more than its capacity 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const scratch_folder scratch;
        const std::string path = scratch.file("unfit.in");
        write_file(path, c.instance);
        run_result r = run_program(decoder, {path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        const nlohmann::json lines = message_lines(r.err);
        ASSERT_GT(lines.size(), c.unfit.size()) << r.err;
        for (std::size_t k = 0; k < c.unfit.size(); ++k) EXPECT_EQ(lines[k], c.unfit[k]);
        EXPECT_EQ(lines.back(), c.last_note);
        EXPECT_EQ(r.out.rfind("no packing exists: ", 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("first fit"), std::string::npos);

        r = run_program(decoder, {"--json", path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["items_fitting_no_bin"], c.count);
        EXPECT_TRUE(doc["lower_bound"].is_null());
        const nlohmann::json& notes = doc["notes"];
        ASSERT_GE(notes.size(), c.unfit.size());
        for (std::size_t k = 0; k < c.unfit.size(); ++k) EXPECT_EQ(notes[k], c.unfit[k]);
        for (const auto& line : doc["violations"])
            EXPECT_EQ(line.get<std::string>().find("fits in no bin"), std::string::npos);

        r = run_program(decoder, {"--svg", path}, c.answer);
        std::string drawn;
        for (char ch : c.unfit[0]) drawn += ch == '\'' ? std::string("&apos;") : std::string(1, ch);
        EXPECT_NE(r.out.find(">" + drawn + "</text>"), std::string::npos) << r.out;
    }
}

TEST(diagnostics, text_after_the_last_item_is_named_and_changes_nothing_else) {
    const std::string two_items = "1 a 10 10\n2\ni 1 2\nj 3 4\n";
    const struct {
        const char* name;
        std::string instance;
        std::int64_t line;
        std::string text; // as the JSON document gives it
        std::string shown;
    } cases[] = {
        {"an item count one short", two_items + "k 5 6\n", 5, "k 5 6", "'k 5 6'"},
        {"a trailing comment", two_items + "\n  # the end\r\n", 6, "# the end", "'# the end'"},
        {"the glued tail of the last number", "1 a 10 10\n2\ni 1 2\nj 3 4.9\n", 4, ".9", "'.9'"},
        {"a long line, cut", two_items + std::string(50, 'z') + "\n", 5,
         std::string(40, 'z') + "...", "'" + std::string(40, 'z') + "...'"},
        {"a control byte, shown escaped", two_items + "\x1b[2J\n", 5, "\x1b[2J", "'\\x1b[2J'"},
    };
    const scratch_folder scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.file("tail.in");
        write_file(path, c.instance);
        run_result r = run_program(decoder, {path}, "s OPTIMUM FOUND\no 1\nv x1 x2 x3\n");
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.err, "pack2opb-decode: " + path + ": line " + std::to_string(c.line) +
                             ": text after the last item, " + c.shown +
                             ": is the item count (2) right?\n");
        EXPECT_EQ(r.out, "a  4/10  6/10  i j\n"
                         "1 of 1 bins used, the fewest possible: the lower bound is 1 (the "
                         "capacity bound); proved optimal by the solver (s OPTIMUM FOUND)\n");
        r = run_program(decoder, {"--json", path}, "s OPTIMUM FOUND\no 1\nv x1 x2 x3\n");
        EXPECT_EQ(r.exit_status, 0);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["outcome"], "valid");
        EXPECT_EQ(doc["text_after_last_item"],
                  (nlohmann::json{{"line", c.line}, {"text", c.text}}));
        EXPECT_EQ(doc["notes"], message_lines(r.err));
        // The drawing carries it under its heading.
        r = run_program(decoder, {"--svg", path}, "s OPTIMUM FOUND\no 1\nv x1 x2 x3\n");
        EXPECT_NE(r.out.find("<text class=\"note\""), std::string::npos);
        EXPECT_NE(r.out.find("text after the last item"), std::string::npos);
    }
    // White space alone after the last item is no text.
    const std::string path = scratch.file("tail.in");
    write_file(path, two_items + "\n \t\r\n\n");
    run_result r = run_program(decoder, {"--json", path}, "v x1 x2 x3\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(nlohmann::json::parse(r.out)["text_after_last_item"].is_null());
}

TEST(diagnostics, an_answer_cut_short_is_malformed_not_the_solvers_fault) {
    // The fixture has 15 variables; valid_values gives them all.
    const std::string complete = valid_values.substr(0, valid_values.size() - 1);
    const struct {
        const char* name;
        std::string answer;
        int status;
        std::string message; // "" for none
    } cases[] = {
        {"inside a literal", "s SATISFIABLE\nv x1 x2 -x3 x4 x5 -x", 4,
         "line 2: the answer ends in the middle of a line, in the literal '-x': it may have been "
         "cut short"},
        {"inside a literal's digits", "s SATISFIABLE\nv x1 x2 -x3 x4 x5 -x6 -x7 -x8 -x9 x1", 4,
         "line 2: the answer ends in the middle of a line, with 6 of the model's 15 variables "
         "given no value: it may have been cut short"},
        {"after a blank", "s SATISFIABLE\nv x1 x2 ", 4,
         "line 2: the answer ends in the middle of a line, with 13 of the model's 15 variables "
         "given no value: it may have been cut short"},
        {"right after v", "s SATISFIABLE\nv x1 x2\nv", 4,
         "line 3: the answer ends in the middle of a line, with 13 of the model's 15 variables "
         "given no value: it may have been cut short"},
        {"inside a later v line, read on in place",
         "s SATISFIABLE\nv x1 x2 -x3 x4\nv x5" + std::string(90, ' ') + " -x6", 4,
         "line 3: the answer ends in the middle of a line, with 9 of the model's 15 variables "
         "given no value: it may have been cut short"},
        {"true literals only, in a v line without its line feed",
         "s SATISFIABLE\nv x1 x2 x4 x5 x10 x15", 4,
         "line 2: the answer ends in the middle of a line, with 9 of the model's 15 variables "
         "given no value: it may have been cut short"},
        {"complete, without the last line feed", "s SATISFIABLE\n" + complete, 0, ""},
        {"true literals only, then a status without its line feed",
         "v x1 x2 x4 x5 x10 x15\ns SATISFIABLE", 0, ""},
        {"true literals only, then a comment without its line feed",
         "s SATISFIABLE\nv x1 x2 x4 x5 x10 x15\nc the end", 0, ""},
        {"true literals only, then blanks without a line feed",
         "s SATISFIABLE\nv x1 x2 x4 x5 x10 x15\n  ", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(decoder, {instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(r.out, valid_packing_for("SATISFIABLE"));
            EXPECT_EQ(r.err, "");
            continue;
        }
        // One line: no violations, no hint of another instance.
        EXPECT_EQ(r.err, "pack2opb-decode: standard input: " + c.message + "\n");
        r = run_program(decoder, {"--json", instance_path}, c.answer);
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["outcome"], "malformed");
        EXPECT_EQ(doc["malformed"], "standard input: " + c.message);
        EXPECT_EQ(doc["violations"], nlohmann::json::array());
        EXPECT_TRUE(doc["hint"].is_null());
    }
}

TEST(diagnostics, values_without_a_status_line_say_so) {
    run_result r = run_program(decoder, {instance_path}, valid_values);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, valid_packing +
                         "the answer has no status line: the solver did not claim this packing\n");
    r = run_program(decoder, {"--json", instance_path}, valid_values);
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_TRUE(doc["status"].is_null());
    EXPECT_EQ(doc["notes"],
              nlohmann::json::array({"the answer has no status line: the solver did not claim this "
                                     "packing"}));
    // With its status line, no note.
    r = run_program(decoder, {"--json", instance_path}, "s SATISFIABLE\n" + valid_values);
    doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["notes"], nlohmann::json::array());
}

TEST(diagnostics, a_coloured_solver_log_is_text) {
    // clasp's answer with a coloured warning of a wrapper merged into it.
    const std::string log = "c clasp version 3.3.5\n"
                            "\x1b[1;33mwarning:\x1b[0m time limit reached\n"
                            "s SATISFIABLE\n"
                            "o 2\n" +
                            valid_values;
    run_result r = run_program(decoder, {instance_path}, log);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, valid_packing_for("SATISFIABLE"));
    EXPECT_EQ(r.err, "pack2opb-decode: standard input: skipped 1 line of no known kind, on line 2: "
                     "'\\x1b[1;33mwarning:\\x1b[0m time limit reached'\n");
    r = run_program(decoder, {"--json", instance_path}, log);
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["skipped_lines"]["first_text"], "\x1b[1;33mwarning:\x1b[0m time limit reached");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    // A log coloured through: its status, objective, values and comments
    // are read as a terminal shows them, and nothing is skipped.
    r = run_program(decoder, {instance_path},
                    "\x1b[2mc clasp version 3.3.5\x1b[0m\n\x1b[1;32ms OPTIMUM FOUND\x1b[0m\n"
                    "\x1b[33mo 2\x1b[0m\n\x1b[34mv\x1b[0m x1 x2 -x3 x4 x5 -x6 -x7\x1b[0m\n"
                    "\x1b[34mv -x8 -x9 x10 -x11 -x12 -x13 -x14 x15\x1b[0m\n");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, valid_packing_for("OPTIMUM FOUND"));
    EXPECT_EQ(r.err, "");
    // A longer line is shown cut, and says so.
    r = run_program(decoder, {"--json", instance_path},
                    "\x1b[31m" + std::string(60, 'e') + "\x1b[0m\n" + valid_values);
    EXPECT_EQ(nlohmann::json::parse(r.out)["skipped_lines"]["first_text"],
              "\x1b[31m" + std::string(35, 'e') + "...");
}

TEST(diagnostics, variables_below_the_range_are_no_other_instances) {
    const struct {
        const char* name;
        std::string answer;
        std::string lines;
    } cases[] = {
        {"x0", "v x1 x2 x4 x5 x10 x15 x0\n",
         "standard input: line 1: variable x0 is out of range 1 to 15\n"},
        {"x00", "v x1 x2 x4 x5 x10 x15 -x00\n",
         "standard input: line 1: variable x0 is out of range 1 to 15\n"},
        {"x-1, which is no literal", "v x1 x2 x4 x5 x10 x15 x-1\n",
         "standard input: line 1: expected a literal such as x3 or -x3, found 'x-1'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(decoder, {"--json", instance_path}, c.answer);
        EXPECT_EQ(r.err.find("another instance"), std::string::npos) << r.err;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_TRUE(doc["hint"].is_null());
        std::string lines;
        for (const auto& line : message_lines(r.err)) lines += line.get<std::string>() + "\n";
        EXPECT_EQ(lines, c.lines);
    }
    // One above the range still gets the hint, beside the one below it.
    run_result r = run_program(decoder, {instance_path}, "v x1 x2 x4 x5 x10 x15 x0 x16\n");
    EXPECT_NE(r.err.find("names variables up to x16 but the model"), std::string::npos) << r.err;
}

TEST(diagnostics, a_failed_write_to_standard_error_is_a_write_error) {
    // A violating answer, a skipped line on a valid one, and a valid answer
    // that has nothing to say on standard error.
    const scratch_folder scratch;
    const std::string answer = scratch.file("err.answer");
    const struct {
        const char* name;
        std::string answer;
        int status; // with standard error writable
        int failed; // with it full or closed
    } cases[] = {
        {"violations", "s OPTIMUM FOUND\no 1\nv x1\n", 1, 2},
        {"a skipped-line note", "solver says hello\ns OPTIMUM FOUND\n" + valid_values, 0, 2},
        {"nothing to say", "s OPTIMUM FOUND\n" + valid_values, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(answer, c.answer);
        for (const char* redirect : {"", " 2>/dev/full", " 2>&-"}) {
            SCOPED_TRACE(redirect);
            int status = 0;
            const std::string out =
                run_shell(decoder + " " + instance_path + " " + answer + redirect, &status);
            EXPECT_EQ(status, *redirect ? c.failed : c.status);
            // Standard output is written as ever.
            EXPECT_NE(out.find(c.status == 1 ? "the lower bound is 2" : "2 of 3 bins used"),
                      std::string::npos);
        }
    }
}

TEST(diagnostics, json_escapes_every_character_that_steers_a_terminal) {
    // Each control and mark in a name and in a merged log line: escaped as
    // \uXXXX in the document, exact once parsed; \xHH in text, messages and
    // the drawing, which stays well formed.
    const struct {
        const char* name;
        std::string raw;
        const char* escaped; // in the JSON document
        const char* shown;   // in text
    } cases[] = {
        {"ESC", "\x1b", "\\u001b", "\\x1b"},
        {"DEL", "\x7f", "\\u007f", "\\x7f"},
        {"CSI, U+009B", "\xc2\x9b", "\\u009b", "\\xc2\\x9b"},
        {"NEL, U+0085", "\xc2\x85", "\\u0085", "\\xc2\\x85"},
        {"RLO, U+202E", "\xe2\x80\xae", "\\u202e", "\\xe2\\x80\\xae"},
        {"LRE, U+202A", "\xe2\x80\xaa", "\\u202a", "\\xe2\\x80\\xaa"},
        {"PDI, U+2069", "\xe2\x81\xa9", "\\u2069", "\\xe2\\x81\\xa9"},
        {"LRM, U+200E", "\xe2\x80\x8e", "\\u200e", "\\xe2\\x80\\x8e"},
        {"RLM, U+200F", "\xe2\x80\x8f", "\\u200f", "\\xe2\\x80\\x8f"},
        {"ALM, U+061C", "\xd8\x9c", "\\u061c", "\\xd8\\x9c"},
    };
    const scratch_folder scratch;
    const std::string path = scratch.file("controls.in");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "bin" + c.raw + "x";
        write_file(path, "1\n" + name + " 5 5\n1\nitem 1 1\n");
        // ESC and DEL outside a colour sequence make a log line binary; the
        // others are text.
        const bool text = c.raw != "\x1b" && c.raw != "\x7f";
        const std::string answer = (text ? "log " + c.raw + "line\n" : "") + "v x1 x2\n";
        run_result r = run_program(decoder, {"--json", path}, answer);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out.find(c.raw), std::string::npos);
        EXPECT_NE(r.out.find(std::string("\"bin") + c.escaped + "x\""), std::string::npos) << r.out;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["bins"][0]["name"], name);
        if (text) {
            EXPECT_EQ(doc["skipped_lines"]["first_text"], "log " + c.raw + "line");
        }

        r = run_program(decoder, {path}, "v x1 x2\n");
        EXPECT_EQ(r.out.find(c.raw), std::string::npos);
        EXPECT_EQ(r.out.rfind(std::string("bin") + c.shown + "x  ", 0), 0u) << r.out;

        r = run_program(decoder, {"--svg", path}, "v x1 x2\n");
        EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
        EXPECT_EQ(r.out.substr(r.out.size() - 7), "</svg>\n");
        EXPECT_EQ(r.out.find(c.raw), std::string::npos);
        EXPECT_NE(r.out.find(std::string("<title>bin") + c.shown + "x:"), std::string::npos)
            << r.out;
    }
}

} // namespace
