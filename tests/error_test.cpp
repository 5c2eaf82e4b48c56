// Malformed input: one line on standard error, nothing on standard output,
// no size line, exit status 1.

#include <gtest/gtest.h>

#include "run_program.hpp"

namespace {

struct error_case {
    const char* name;
    std::string input;
    std::string message; // without the program's name
};

TEST(errors, malformed_input_gets_one_message_and_no_model) {
    const std::string forty(40, 'g');
    const error_case cases[] = {
        {"a word for a number", "1\nbin1 10 oops\n0\n",
         "line 2: expected the second capacity of bin 1, found 'oops'"},
        {"input ends before the item count", "1 b 1 1",
         "line 1: expected the item count, found end of input"},
        {"empty input", "", "line 1: expected the bin count, found end of input"},
        {"only white space", " \n\n\t\r\n", "line 1: expected the bin count, found end of input"},
        {"end of input names the last line with a token", "1\nb 1 1\n\n\n",
         "line 2: expected the item count, found end of input"},
        {"a missing bin", "2 a 1 2", "line 1: expected the name of bin 2, found end of input"},
        {"a missing demand", "1 a 1 2\n2\ni 1 2\nj 1\n",
         "line 4: expected the second demand of item 2, found end of input"},
        {"a sign alone", "+", "line 1: expected the bin count, found '+'"},
        {"a minus alone", "1 b - 2 0", "line 1: expected the first capacity of bin 1, found '-'"},
        {"a sign before a letter", "1 b +x 2 0",
         "line 1: expected the first capacity of bin 1, found '+x'"},
        {"two signs", "1 b 5 --5 0", "line 1: expected the second capacity of bin 1, found '--5'"},
        {"a count one past the maximum", "9223372036854775808",
         "line 1: the bin count is out of range, found '9223372036854775808'"},
        {"a weight one past the minimum", "1 b -9223372036854775809 0 0",
         "line 1: the first capacity of bin 1 is out of range, found '-9223372036854775809'"},
        {"a long number shows its whole token", "0 1\ni 1 0099999999999999999999999x",
         "line 2: the second demand of item 1 is out of range, found "
         "'0099999999999999999999999x'"},
        {"a negative bin count", "-1 0", "line 1: the bin count must not be negative, found '-1'"},
        {"a negative item count as written", "0\n-007\n",
         "line 2: the item count must not be negative, found '-007'"},
        {"a carriage return ends a token", "1\nb 1 2\n1\ni 3 o\rops\n",
         "line 4: expected the second demand of item 1, found 'o'"},
        {"a carriage return before the end", "1\nb 1 2\n1\ni 3\r\n",
         "line 4: expected the second demand of item 1, found end of input"},
        {"a token of 40 bytes is shown whole", "1 b " + forty,
         "line 1: expected the first capacity of bin 1, found '" + forty + "'"},
        {"a token of 41 bytes is cut", "1 b " + forty + "h",
         "line 1: expected the first capacity of bin 1, found '" + forty + "...'"},
        {"a garbage token of 100 KB", "1 b " + std::string(100000, 'g') + " 1 0",
         "line 1: expected the first capacity of bin 1, found '" + forty + "...'"},
        {"a long out-of-range number is cut", "1 b " + std::string(100, '9') + " 1 0",
         "line 1: the first capacity of bin 1 is out of range, found '" + std::string(40, '9') +
             "...'"},
        {"NUL and bytes beyond ASCII", std::string("1 b \0\xff\x7f 1 0", 12),
         "line 1: expected the first capacity of bin 1, found '\\x00\\xff\\x7f'"},
        {"UTF-8 for a number", "0 1 i 5 \xc3\xa9",
         "line 1: expected the second demand of item 1, found '\\xc3\\xa9'"},
        {"a decimal point shows the whole number", "1 b 1 1\n2 i 4 8 j 5.5 6",
         "line 2: expected the second demand of item 2, found '5.5'"},
        {"an exponent shows the whole number", "1 b 1e3 1 0",
         "line 1: expected the second capacity of bin 1, found '1e3'"},
        {"letters glued to a number", "0 1 i 12abc 3",
         "line 1: expected the second demand of item 1, found '12abc'"},
        {"a glued token is cut at 40 bytes", "0 1 i +" + std::string(36, '0') + "7.25e10 1",
         "line 1: expected the second demand of item 1, found '+" + std::string(36, '0') +
             "7.2...'"},
        {"a word glued to a number", "1\n\n\nb 1\n\n2x 0",
         "line 6: expected the item count, found '2x'"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_result r = run_program(PACK2OPB_BIN, {}, c.input);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.err, "pack2opb: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(errors, an_endless_bad_token_is_refused_without_reading_it_all) {
    // Each generator would write a gigabyte with no white space; the message
    // needs 41 bytes of it. The generator is cut off (128 + SIGPIPE) only if
    // the program stopped reading long before the end.
    const std::string bin = PACK2OPB_BIN;
    const struct {
        const char* name;
        std::string generator;
        std::string message;
    } cases[] = {
        {"NUL bytes for ever", "head -c 1000000000 /dev/zero",
         "line 1: expected the bin count, found '" +
             [] {
                 std::string nul;
                 for (int k = 0; k < 40; ++k) nul += "\\x00";
                 return nul;
             }() +
             "...'"},
        {"a count with endless digits", "yes 1 | tr -d \"\\n\" | head -c 1000000000",
         "line 1: the bin count is out of range, found '" + std::string(40, '1') + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        std::string out = run_shell("bash -c '" + c.generator + " | " + bin +
                                        " 2>&1; echo \"${PIPESTATUS[-2]} ${PIPESTATUS[-1]}\"'",
                                    &status);
        // The message, then the statuses of the generator's last stage and ours.
        EXPECT_EQ(out, "pack2opb: " + c.message + "\n141 1\n");
    }
}

TEST(errors, unreadable_input_is_reported) {
    int status = 0;
    std::string err = run_shell(std::string(PACK2OPB_BIN) + " < / 2>&1 >/dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "pack2opb: read error: Is a directory\n");
}

} // namespace
