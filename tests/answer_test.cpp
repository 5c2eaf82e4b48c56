// The answer reader: what it keeps of an answer, and its messages, whatever
// the buffer's size, so that every token, sign, line feed and carriage
// return falls on a buffer's edge somewhere.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "answer.hpp"
#include "run_program.hpp"

namespace {

// What a reading kept, in one line: the status, the objective, every
// variable given with how, the range faults, and the error.
std::string kept(solver_answer& a, bool read, const std::string& error) {
    std::string out = "status '" + a.status + "'";
    if (a.has_objective) out += " o " + std::to_string(a.objective);
    if (a.has_values) out += " v";
    for (std::int64_t v = 1; v <= a.values.count; ++v) {
        const unsigned g = given(a.values, v);
        if (g & given_true) out += " x" + std::to_string(v);
        if (g & given_false) out += " -x" + std::to_string(v);
    }
    std::vector<range_fault> block;
    for (std::int64_t k = next_range_faults(a, 0, block); !block.empty();
         k = next_range_faults(a, k, block))
        for (const range_fault& f : block)
            out += " fault " + std::to_string(f.line) + ":" + std::to_string(f.variable);
    if (!read) out += " error " + error;
    close_answer(a);
    return out;
}

// " x1 -x2 x3 ... -x30": literals enough for a line to be read in place, as
// the reader gives them back.
std::string many_literals() {
    std::string text;
    for (int v = 1; v <= 30; ++v) text += (v % 2 ? " x" : " -x") + std::to_string(v);
    return text;
}

std::string read_from_memory(const std::string& text, std::int64_t variables) {
    byte_source src;
    source_from_memory(src, text.data(), text.size());
    solver_answer a;
    std::string error;
    const bool read = read_answer(src, variables, a, error);
    return kept(a, read, error);
}

std::string read_in_chunks(const std::string& path, std::int64_t variables, std::size_t chunk) {
    const int fd = open(path.c_str(), O_RDONLY);
    byte_source src;
    source_from_fd(src, fd);
    src.buffer.resize(chunk);
    solver_answer a;
    std::string error;
    const bool read = read_answer(src, variables, a, error);
    close(fd);
    return kept(a, read, error);
}

TEST(answer_reader, reads_the_same_through_any_buffer) {
    const struct {
        const char* name;
        std::string text;
        std::int64_t variables;
        std::string expected;
    } cases[] = {
        {"long lines with CRLF line ends",
         "v" + many_literals() + "\r\nv" + many_literals() + " \r\n", 40,
         "status '' v" + many_literals()},
        {"long lines with tabs and runs of blanks", "v  " + many_literals() + "\t-x31   x32\n", 40,
         "status '' v" + many_literals() + " -x31 x32"},
        {"a long line with a carriage return inside a literal",
         "v" + many_literals() + " x33\rx2 x34 x35 x36 x37 x38 x39\n", 40,
         "status '' v" + many_literals() +
             " error line 1: expected a literal such as x3 or -x3, found 'x33\\x0dx2'"},
        {"a long line with a literal out of range and a long literal",
         "v" + many_literals() + " x41 x" + std::string(25, '0') + "32 x33 x34 x35\n", 40,
         "status '' v" + many_literals() + " x32 x33 x34 x35 fault 1:41"},
        {"a long line with a malformed literal", "v" + many_literals() + " x3y x4 x5 x6 x7\n", 40,
         "status '' v" + many_literals() +
             " error line 1: expected a literal such as x3 or -x3, found 'x3y'"},
        {"a whole answer with CRLF line ends",
         "c solver\r\ns OPTIMUM FOUND\r\no 2\r\nv x1 -x2 x3\r\nv -x4 x5\r\n", 5,
         "status 'OPTIMUM FOUND' o 2 v x1 -x2 x3 -x4 x5"},
        {"a comment that looks like values, and a variable given both ways",
         "c v x9\nv x1 x1 -x1\n", 9, "status '' v x1 -x1"},
        {"leading zeros, tabs, blank lines and no final line feed",
         "\n \t\r\nv\tx" + std::string(30, '0') + "3\t\t-x0004 \nv -x2", 5,
         "status '' v -x2 x3 -x4"},
        {"literals out of range, in order", "v x6\nv x1 x0\nv -x9223372036854775807\n", 5,
         "status '' v x1 fault 1:6 fault 2:0 fault 3:9223372036854775807"},
        {"the last objective", "o 7\no -7\n", 5, "status '' o -7"},
        {"a status with blanks around and within", "s   OPTIMUM FOUND \t\r\n", 5,
         "status 'OPTIMUM FOUND'"},
        {"the same status again", "s UNKNOWN\ns UNKNOWN\n", 5, "status 'UNKNOWN'"},
        {"a v line alone", "v\r\n", 5, "status '' v"},
        {"a malformed literal", "v x1 x2y -x3\n", 5,
         "status '' v x1 error line 1: expected a literal such as x3 or -x3, found 'x2y'"},
        {"a carriage return inside a literal", "v x1\rx2\r\n", 5,
         "status '' v error line 1: expected a literal such as x3 or -x3, found 'x1\\x0dx2'"},
        {"a literal beyond 64 bits", "v x9223372036854775808\n", 5,
         "status '' v error line 1: expected a literal such as x3 or -x3, found "
         "'x9223372036854775808'"},
        {"a sign alone", "v x1 - x2\n", 5,
         "status '' v x1 error line 1: expected a literal such as x3 or -x3, found '-'"},
        {"a line of another kind", "c\n\nsolution x1\n", 5,
         "status '' error line 3: expected a line of kind c, s, o or v, found 'solution x1'"},
        {"a long line of another kind, cut", "\n" + std::string(100, 'y') + "\n", 5,
         "status '' error line 2: expected a line of kind c, s, o or v, found '" +
             std::string(40, 'y') + "...'"},
        {"statuses that differ", "s SATISFIABLE\nc\ns UNKNOWN\nv x1\n", 5,
         "status 'SATISFIABLE' error line 3: status 's UNKNOWN' differs from 's SATISFIABLE' on "
         "line 1"},
        {"an unknown status", "v x1\ns SATISFIED\n", 5,
         "status '' v x1 error line 2: unknown status 's SATISFIED'"},
        {"an endless status, cut at once", "s " + std::string(100, 'A') + "\nv x1\n", 5,
         "status '' error line 1: unknown status 's " + std::string(38, 'A') + "...'"},
        {"an empty status", "s \r\n", 5, "status '' error line 1: expected a status after 's'"},
        {"an objective with more after it", "o 3 x\r\n", 5,
         "status '' error line 1: expected an objective value after 'o', found '3 x'"},
        {"an endless objective, cut where it leaves 64 bits", "o " + std::string(100, '9') + "\n",
         5,
         "status '' error line 1: expected an objective value after 'o', found '" +
             std::string(40, '9') + "...'"},
        {"an objective missing", "o\n", 5,
         "status '' error line 1: expected an objective value after 'o', found ''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_from_memory(c.text, c.variables), c.expected);
        const std::string path = temp_path("answer-chunks.txt");
        write_file(path, c.text);
        for (std::size_t chunk = 1; chunk <= c.text.size() + 1; ++chunk) {
            SCOPED_TRACE("a buffer of " + std::to_string(chunk) + " bytes");
            EXPECT_EQ(read_in_chunks(path, c.variables, chunk), c.expected);
        }
        std::remove(path.c_str());
    }
}

TEST(answer_reader, keeps_every_range_fault_in_order_beyond_memory) {
    // More faults than are held in memory: the rest come back from the
    // temporary file, in order.
    const std::int64_t count = held_range_faults + 1000;
    std::string text;
    for (std::int64_t k = 0; k < count; ++k) text += k % 2 ? "v x7\n" : "v x6 x1\n";
    byte_source src;
    source_from_memory(src, text.data(), text.size());
    solver_answer a;
    std::string error;
    ASSERT_TRUE(read_answer(src, 5, a, error)) << error;
    EXPECT_EQ(given(a.values, 1), static_cast<unsigned>(given_true));
    std::vector<range_fault> block;
    std::int64_t seen = 0;
    for (std::int64_t k = next_range_faults(a, 0, block); !block.empty();
         k = next_range_faults(a, k, block))
        for (const range_fault& f : block) {
            ASSERT_EQ(f.line, seen + 1);
            ASSERT_EQ(f.variable, seen % 2 ? 7 : 6);
            ++seen;
        }
    EXPECT_EQ(seen, count);
    close_answer(a);
}

} // namespace
