// pack2opb-decode over hand-written answers for one small instance:
//   bins  bin1 (10, 20), bin2 (10, 20), bin3 (5, 5)
//   items item1 (4, 8), item2 (5, 6), item3 (1, 9), zero (0, 0)
// Variables: bins x1..x3; items 1..4 in bin1 x4..x7, in bin2 x8..x11, in bin3
// x12..x15.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_program.hpp"

namespace {

const std::string decoder = PACK2OPB_DECODE_BIN;
const std::string instance_path = std::string(FIXTURE_DIR) + "/decode.in";

// item1 and item2 in bin1, item3 in bin2, zero in bin3, which is unused.
const std::string valid_values = "v x1 x2 -x3 x4 x5 -x6 -x7 -x8 -x9 x10 -x11 -x12 -x13 -x14 x15\n";
const std::string valid_packing =
    "bin1  9/10  14/20  item1 item2\n"
    "bin2  1/10   9/20  item3\n"
    "bin3   0/5    0/5  unused  zero\n"
    "2 of 3 bins used, the fewest possible: the capacity bound is 2\n";

struct decode_case {
    const char* name;
    std::string answer;
    int status;
    std::string out;
    std::string err; // each line without the program's name
};

std::string prefixed(const std::string& lines) {
    std::string out;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        out += "pack2opb-decode: " + lines.substr(start, end - start + 1);
        start = end + 1;
    }
    return out;
}

TEST(decode, checks_answers_against_the_instance) {
    const decode_case cases[] = {
        {"valid, with a zero-demand item in an unused bin",
         "c solved\ns OPTIMUM FOUND\no 3\no 2\n" + valid_values, 0, valid_packing, ""},
        {"valid, without status or objective", valid_values, 0, valid_packing, ""},
        {"a solution over several v lines, unmentioned variables false",
         "s OPTIMUM FOUND\no 2\nv x1 x2\nv x4 x5\nv x10 x15\n", 0, valid_packing, ""},
        {"CRLF line ends", "s OPTIMUM FOUND\r\no 2\r\nv x1 x2 x4 x5\r\nv x10 x15\r\n", 0,
         valid_packing, ""},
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
        {"an index out of range", "o 2\nv x1 x2 x4 x5 x10 x15\nv -x16 x0\n", 1, "",
         "line 3: variable x16 is out of range 1 to 15\n"
         "line 3: variable x0 is out of range 1 to 15\n"},
        {"conflicting literals", "o 2\nv x1 x2 x4 x5 x10 x15 -x4\n", 1, "",
         "variable x4 is given both true and false\nitem 'item1' is in no bin\n"},
        {"an objective that is not the bins used", "s OPTIMUM FOUND\no 3\n" + valid_values, 1, "",
         "the objective is 3 but 2 bins are used\n"},
        {"UNSATISFIABLE where first fit finds a packing", "c no\ns UNSATISFIABLE\n", 1,
         "bin1  9/10  14/20  item1 item2 zero\n"
         "bin2  1/10   9/20  item3\n"
         "2 of 3 bins used, the fewest possible: the capacity bound is 2\n"
         "found by pack2opb-decode; the solver reported no solution\n",
         "the solver reported no solution, but a packing with 2 bins exists\n"},
        {"a packing above the capacity bound", "o 3\nv x1 x2 x3 x4 x9 x10 x15\n", 0,
         "bin1  4/10   8/20  item1\n"
         "bin2  6/10  15/20  item2 item3\n"
         "bin3   0/5    0/5  zero\n"
         "3 of 3 bins used; the capacity bound is 2\n",
         ""},
        {"UNKNOWN", "s UNKNOWN\n", 3, "", "the solver reported no solution (s UNKNOWN)\n"},
        {"no v line", "s OPTIMUM FOUND\no 2\n", 3, "",
         "the answer holds no solution (no 'v' line)\n"},
        {"an unknown line", "s OPTIMUM FOUND\nsolution: x1\n", 1, "",
         "standard input: line 2: expected a line of kind c, s, o or v, found 'solution: x1'\n"},
        {"a malformed literal", "v x1 y2\n", 1, "",
         "standard input: line 1: expected a literal such as x3 or -x3, found 'y2'\n"},
        {"a malformed objective", "o two\n" + valid_values, 1, "",
         "standard input: line 1: expected an objective value after 'o', found 'two'\n"},
        {"an unknown status", "s MAYBE\n" + valid_values, 1, "",
         "standard input: unknown status 's MAYBE'\n"},
    };
    for (const decode_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(decoder, {instance_path}, c.answer);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, prefixed(c.err));
    }
}

TEST(decode, usage_and_file_errors_exit_2) {
    const std::string bad_instance = temp_path("bad.in");
    write_file(bad_instance, "1\nb 1 x\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"no operands",
         {},
         "no INSTANCE given; usage: pack2opb-decode [--json | --svg] INSTANCE [ANSWER]"},
        {"an unknown option",
         {"--jsn", instance_path},
         "unknown option '--jsn'; usage: pack2opb-decode [--json | --svg] INSTANCE [ANSWER]"},
        {"--json and --svg together",
         {"--svg", "--json", instance_path},
         "--json and --svg cannot be given together; usage: pack2opb-decode [--json | --svg] "
         "INSTANCE [ANSWER]"},
        {"too many operands",
         {instance_path, "a", "b"},
         "too many operands; usage: pack2opb-decode [--json | --svg] INSTANCE [ANSWER]"},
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
        run_result r = run_program(decoder, c.args, valid_values);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "pack2opb-decode: " + c.err + "\n");
    }
    std::remove(bad_instance.c_str());
}

TEST(decode, help_and_operands) {
    run_result help = run_program(decoder, {"--help"}, "");
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.out.rfind("usage: pack2opb-decode [--json | --svg] INSTANCE [ANSWER]\n", 0), 0u);
    EXPECT_EQ(help.err, "");
    // The answer from a file, and "-" for standard input.
    const std::string answer = temp_path("answer.txt");
    write_file(answer, valid_values);
    EXPECT_EQ(run_program(decoder, {instance_path, answer}, "").out, valid_packing);
    EXPECT_EQ(run_program(decoder, {instance_path, "-"}, valid_values).out, valid_packing);
    std::remove(answer.c_str());
}

TEST(decode, json_document) {
    run_result r =
        run_program(decoder, {"--json", instance_path}, "s OPTIMUM FOUND\no 2\n" + valid_values);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["status"], "OPTIMUM FOUND");
    EXPECT_EQ(doc["objective"], 2);
    EXPECT_EQ(doc["bins_used"], 2);
    EXPECT_EQ(doc["lower_bound"], 2);
    EXPECT_EQ(doc["optimal_by_bound"], true);
    EXPECT_FALSE(doc.contains("found_by"));
    ASSERT_EQ(doc["bins"].size(), 3u);
    EXPECT_EQ(doc["bins"][0], nlohmann::json::parse(R"({"name": "bin1", "used": true,
        "loads": [9, 14], "capacities": [10, 20], "items": ["item1", "item2"]})"));
    EXPECT_EQ(doc["bins"][2]["used"], false);
    EXPECT_EQ(doc["bins"][2]["items"], nlohmann::json::parse(R"(["zero"])"));
    // Without "s" and "o" lines both are null.
    doc = nlohmann::json::parse(run_program(decoder, {"--json", instance_path}, valid_values).out);
    EXPECT_TRUE(doc["status"].is_null());
    EXPECT_TRUE(doc["objective"].is_null());
}

TEST(decode, json_keeps_names_of_any_bytes) {
    // Quotes, backslashes and control bytes are escaped; bytes that are not
    // UTF-8 become U+FFFD.
    const std::string instance = temp_path("names.in");
    write_file(instance, "1\nq\"u\\o\x01te 5 5\n1\n\xc3\xa9t\xe9 1 1\n");
    run_result r = run_program(decoder, {"--json", instance}, "v x1 x2\n");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["bins"][0]["name"], "q\"u\\o\x01te");
    EXPECT_EQ(doc["bins"][0]["items"][0], "\xc3\xa9t\xef\xbf\xbd");
    std::remove(instance.c_str());
}

// A packing as the decoder prints it in JSON, checked here against the
// instance: every item in exactly one listed bin, every used bin within its
// capacities, every unused one within 0, and the count of used bins.
std::string check_json_packing(const nlohmann::json& doc, const std::string& instance_text) {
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
        const auto cap = capacity.at(bin["name"].get<std::string>());
        std::int64_t load1 = 0, load2 = 0;
        for (const auto& item : bin["items"]) {
            ++placed[item.get<std::string>()];
            load1 += demand.at(item.get<std::string>()).first;
            load2 += demand.at(item.get<std::string>()).second;
        }
        const bool is_used = bin["used"].get<bool>();
        used += is_used;
        if (load1 > (is_used ? cap.first : 0) || load2 > (is_used ? cap.second : 0))
            return "bin " + bin["name"].get<std::string>() + " is over its capacity";
    }
    for (const auto& d : demand)
        if (placed[d.first] != 1) return "item " + d.first + " is not placed once";
    if (doc["bins_used"] != used) return "bins_used is not the number of used bins";
    return "";
}

TEST(decode, a_claim_of_no_solution_gets_a_second_opinion) {
    const std::string claim = "the solver reported no solution (s UNSATISFIABLE)\n";
    const struct {
        const char* name;
        std::string instance;
        int status;
        std::string err; // without the program's name
    } cases[] = {
        {"a packing exists", read_file(instance_path), 1,
         "the solver reported no solution, but a packing with 2 bins exists\n"},
        {"all bins together are too small: confirmed", "1 a 5 5\n1 i 6 1\n", 3,
         claim + "confirmed: the first capacities of all bins add up to 5, less than the total "
                 "first demand 6\n"},
        {"the second resource too small", "2 a 5 5 b 5 5\n1 i 1 11\n", 3,
         claim + "confirmed: the second capacities of all bins add up to 10, less than the total "
                 "second demand 11\n"},
        {"an item larger than every bin: not proved", "2 a 10 10 b 10 10\n1 i 11 1\n", 3,
         claim + "no packing found by first fit either\n"},
        // All three fit in a together (3 + 1 - 1), but by decreasing demand
        // the item of 1 comes before the one of -1 and finds no room.
        {"a packing that first fit misses", "1 a 3 3\n3 i 3 3 j -1 -1 k 1 1\n", 3,
         claim + "no packing found by first fit either\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_path("second-opinion.in");
        write_file(path, c.instance);
        run_result r = run_program(decoder, {"--json", path}, "c none\ns UNSATISFIABLE\n");
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.err, prefixed(c.err));
        if (c.status == 1) {
            nlohmann::json doc = nlohmann::json::parse(r.out);
            EXPECT_EQ(doc["found_by"], "pack2opb-decode");
            EXPECT_EQ(doc["status"], "UNSATISFIABLE");
            EXPECT_EQ(check_json_packing(doc, c.instance), "");
        } else {
            EXPECT_EQ(r.out, "");
        }
        std::remove(path.c_str());
    }
}

} // namespace
