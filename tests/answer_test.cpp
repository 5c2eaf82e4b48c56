// The answer reader: what it keeps of an answer, and its messages, whatever
// the buffer's size, so that every token, sign, line feed and carriage
// return falls on a buffer's edge somewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "decode/answer.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

// What a reading kept, in one line: the status, the objective, every
// variable given with how, the range faults, and the error.
std::string kept(solver_answer& a, bool read, const std::string& error) {
    // One flat string lets a single comparison cover the whole reading. A part that is absent
    // writes nothing, but the status is written even when empty, as ''.
    std::string out = "status '" + a.status + "'";
    if (a.has_objective) out += " o " + std::to_string(a.objective);
    // Set by a "v" line that names no variable too: "v\r\n" alone gives "status '' v".
    if (a.has_values) out += " v";
    // Variables come out in ascending order, not in the answer's, and a repeated literal shows
    // once: "v x1 x1 -x1" gives " x1 -x1", the variable given both ways.
    for (std::int64_t v = 1; v <= a.values.count; ++v) {
        const unsigned g = given(a.values, v);
        if (g & given_true) out += " x" + std::to_string(v);
        if (g & given_false) out += " -x" + std::to_string(v);
    }
    // The count of range faults goes on past the faults that are kept, so the loop must stop at
    // the smaller of the two; the rest are written as a number.
    const std::int64_t listed = std::min<std::int64_t>(a.range_fault_count, listed_range_faults);
    for (std::int64_t k = 0; k < listed; ++k)
        out +=
            " fault " + std::to_string(a.range_faults[k].line) + ":" + a.range_faults[k].variable;
    if (a.range_fault_count > listed)
        out += " and " + std::to_string(a.range_fault_count - listed) + " more";
    if (a.skipped_lines > 0)
        out += " skipped " + std::to_string(a.skipped_lines) + " from " +
               std::to_string(a.first_skipped_line) + ":'" + a.first_skipped_text +
               (a.first_skipped_cut ? "...'" : "'");
    if (a.solutions > 1)
        out += " solutions " + std::to_string(a.solutions) + " last from " +
               std::to_string(a.values_line);
    // This marks an accepted answer whose last "v" line has no line feed. After a failed reading
    // the error names the line itself.
    if (a.cut_line != 0 && read) out += " cut " + std::to_string(a.cut_line);
    // What was taken before the error is written above as well, so the cases also fix how far a
    // failed reading got: "v x1 x2y -x3" keeps x1 and never reaches x3.
    if (!read) out += " error " + error;
    return out;
}

// " x1 -x2 x3 ... -x30": literals enough for a line to be read in place, as
// the reader gives them back.
std::string many_literals() {
    // The text is 126 bytes and begins with a blank, so it can follow a "v" or another literal
    // directly. Its variables ascend from 1 to 30, the order kept() writes them in, which is why a
    // case can put the same string in its text and in its expectation.
    std::string text;
    for (int v = 1; v <= 30; ++v) text += (v % 2 ? " x" : " -x") + std::to_string(v);
    return text;
}

// The text is handed over as one piece, so no refill falls inside it, and the reading chosen, fast
// or plain, is the one thing that varies. The result passes through kept(), so it can be compared
// with a reading in chunks.
std::string read_from_memory(const std::string& text, std::int64_t variables,
                             answer_reading reading = answer_reading::fast) {
    byte_source src;
    source_from_memory(src, text.data(), text.size());
    solver_answer a;
    std::string error;
    const bool read = read_answer(src, variables, a, error, reading);
    return kept(a, read, error);
}

std::string read_in_chunks(const std::string& path, std::int64_t variables, std::size_t chunk) {
    const int fd = open(path.c_str(), O_RDONLY);
    byte_source src;
    source_from_fd(src, fd);
    // The size must be set after the source is tied to the descriptor and before the first read,
    // so that the whole answer passes through a buffer this small. A chunk of 1 puts each byte on
    // an edge.
    src.buffer.resize(chunk);
    solver_answer a;
    std::string error;
    const bool read = read_answer(src, variables, a, error);
    // The descriptor is opened and closed here, once the reading is over; kept() needs no more
    // than the answer and the error.
    close(fd);
    return kept(a, read, error);
}

// Each case has one expected line, which must come out of every way of reading: fast and plain
// from memory, then from a file through each buffer size. A new case therefore needs its text and
// expectation once, and a result that depends on where a refill falls fails at the size that shows
// it.
TEST(answer_reader, reads_the_same_through_any_buffer) {
    // The number of variables decides which literals are out of range and how many values are
    // missing when the text stops inside a "v" line: "v x1 -x2 " for 5 variables leaves 3 without
    // a value. In an expected error a control byte is spelled out, as \x0d, while a skipped line's
    // text keeps the byte itself. Quoted text is cut at 40 bytes, colour sequences counted: the
    // coloured "Error: " line takes 18 bytes before its letters, so 22 of them are shown.
    const struct {
        const char* name;
        std::string text;
        std::int64_t variables;
        std::string expected;
    } cases[] = {
        {"a carriage return after a blank, then a literal", "v x1 \rx2\n", 3,
         "status '' v x1 error line 1: expected a literal such as x3 or -x3, found '\\x0dx2'"},
        {"a carriage return between blanks", "v x1 \r x2\n", 3,
         "status '' v x1 error line 1: expected a literal such as x3 or -x3, found '\\x0d'"},
        {"the same in a long line", "v" + many_literals() + " \r x31\n", 40,
         "status '' v" + many_literals() +
             " error line 1: expected a literal such as x3 or -x3, found '\\x0d'"},
        {"a carriage return after blanks ends the line", "v x1 \t\r\nv x2 \r\n", 3,
         "status '' v x1 x2"},
        {"every solution listed, each with its o line: the last one kept",
         "c Answer: 1\nv x1 -x2 x9\no 2\nc Answer: 2\nv -x1\nv x2\no 1\ns OPTIMUM FOUND\n", 3,
         "status 'OPTIMUM FOUND' o 1 v -x1 x2 solutions 2 last from 5"},
        {"the same, long lines read in place",
         "v" + many_literals() + "\no 9\nv" + many_literals() + " x31\nv x32\no 8\n", 40,
         "status '' o 8 v" + many_literals() + " x31 x32 solutions 2 last from 3"},
        {"o lines before the values: one solution", "o 3\no 2\nv x1\nc\nv x2\n", 3,
         "status '' o 2 v x1 x2"},
        {"a v line alone starts a solution too", "v x1\no 1\nv\n", 3,
         "status '' o 1 v solutions 2 last from 3"},
        {"long lines with CRLF line ends",
         "v" + many_literals() + "\r\nv" + many_literals() + " \r\n", 40,
         "status '' v" + many_literals()},
        {"long lines with tabs and runs of blanks", "v  " + many_literals() + "\t-x31   x32\n", 40,
         "status '' v" + many_literals() + " -x31 x32"},
        {"a long line with a carriage return inside a literal",
         "v" + many_literals() + " x33\rx2 x34 x35 x36 x37 x38 x39\n", 40,
         "status '' v" + many_literals() +
             " error line 1: expected a literal such as x3 or -x3, found 'x33\\x0dx2'"},
        {"a long line with a carriage return inside a literal in order",
         "v" + many_literals() + " x31\rx32 x33 x34 x35 x36 x37 x38 x39 x40" + many_literals() +
             "\n",
         40,
         "status '' v" + many_literals() +
             " error line 1: expected a literal such as x3 or -x3, found 'x31\\x0dx32'"},
        {"a long line with a literal out of range and a long literal",
         "v" + many_literals() + " x41 x" + std::string(25, '0') + "32 x33 x34 x35\n", 40,
         "status '' v" + many_literals() + " x32 x33 x34 x35 fault 1:41"},
        {"a long line with a malformed literal", "v" + many_literals() + " x3y x4 x5 x6 x7\n", 40,
         "status '' v" + many_literals() +
             " error line 1: expected a literal such as x3 or -x3, found 'x3y'"},
        // Literals read in place must be at least a window before the end of
        // the buffer: these come first.
        {"variables out of order, again, and with leading zeros, in a long line",
         "v x31 x31 x033 -x32 x33 -x33 x34 x3 x35 x036 x36 x37 x380 x38" + many_literals() + "\n",
         40,
         "status '' v" + many_literals() + " x31 -x32 x33 -x33 x34 x35 x36 x37 x38 fault 1:380"},
        {"no digits after a variable of eight, in a long line",
         "v x99999999 x x5" + many_literals() + "\n", 40,
         "status '' v fault 1:99999999 error line 1: expected a literal such as x3 or -x3, found "
         "'x'"},
        {"v lines read on one after another, their line numbers kept",
         "v" + many_literals() + "\nv x31 x32 x41 x33" + many_literals() + "\nv x34 x3y" +
             many_literals() + "\n",
         40,
         "status '' v" + many_literals() +
             " x31 x32 x33 x34 fault 2:41 error line 3: expected a literal such as x3 or -x3, "
             "found 'x3y'"},
        // A coloured log: its lines, their kinds and their tokens wrapped in
        // colour sequences, which a terminal does not show.
        {"a coloured answer, every kind of line",
         "\x1b[2mc clasp\x1b[0m\n\x1b[1;32ms OPTIMUM FOUND\x1b[0m\n\x1b[33mo 1\x1b[0m\n"
         "\x1b[1mv\x1b[0m x1 -x2\x1b[0m\n \x1b[34m\x1b[1m v\x1b[m\t\x1b[0;1;38;5;208mx3\x1b[0m\r\n",
         3, "status 'OPTIMUM FOUND' o 1 v x1 -x2 x3"},
        {"colour within a status and an objective", "s \x1b[1mOPTIMUM\x1b[0m FOUND\no -3\x1b[0m \n",
         3, "status 'OPTIMUM FOUND' o -3"},
        {"colour between literals of long lines",
         "v" + many_literals() + "\x1b[0m x31\x1b[1m\x1b[0m x32\nv\x1b[0m x33" + many_literals() +
             "\x1b[0m\n",
         40, "status '' v" + many_literals() + " x31 x32 x33"},
        {"a line of colour alone is skipped", "\x1b[0m\n \x1b[1m \nv x1\n", 3, "status '' v x1"},
        {"an escape that starts no colour, in a v line", "v x1 \x1b]0;t\x07 x2\n", 3,
         "status '' v x1 error line 1: expected a literal such as x3 or -x3, found "
         "'\\x1b]0;t\\x07'"},
        {"a colour sequence cut off, in a v line", "v x1 x2\x1b[31\n", 3,
         "status '' v x1 error line 1: expected a literal such as x3 or -x3, found 'x2\\x1b[31'"},
        {"a colour sequence cut off, before a status", "\x1b[31s SATISFIABLE\n", 3,
         "status '' error line 1: expected a line of kind c, s, o or v, found "
         "'\\x1b[31s SATISFIABLE'"},
        {"a colour sequence longer than any a log writes",
         "\x1b[" + std::string(30, '1') + "ms SATISFIABLE\n", 3,
         "status '' skipped 1 from 1:'\x1b[" + std::string(30, '1') + "ms SATIS...'"},
        {"a colour sequence as long as one is read through",
         "\x1b[" + std::string(29, '1') + "ms SATISFIABLE\n", 3, "status 'SATISFIABLE'"},
        {"a line after values that only starts with v",
         "v" + many_literals() + "\nvx1 x31\nv x32" + many_literals() + "\n", 40,
         "status '' v" + many_literals() + " x32 skipped 1 from 2:'vx1 x31'"},
        // A run stopped while writing its values leaves the last line
        // without a line feed: where values are then missing, or the last
        // literal is unfinished, the answer was cut short.
        {"cut short inside a literal", "s SATISFIABLE\nv x1 -x", 5,
         "status 'SATISFIABLE' v x1 error line 2: the answer ends in the middle of a line, in the "
         "literal '-x': it may have been cut short"},
        {"cut short after a blank", "v x1 -x2 ", 5,
         "status '' v x1 -x2 error line 1: the answer ends in the middle of a line, with 3 of the "
         "model's 5 variables given no value: it may have been cut short"},
        {"cut short right after v", "v x1 -x2 x3\nv", 5,
         "status '' v x1 -x2 x3 error line 2: the answer ends in the middle of a line, with 2 of "
         "the model's 5 variables given no value: it may have been cut short"},
        {"cut short in a long line", "v" + many_literals(), 40,
         "status '' v" + many_literals() +
             " error line 1: the answer ends in the middle of a line, with 10 of the model's 40 "
             "variables given no value: it may have been cut short"},
        {"complete, but for the last line feed", "v x1 -x2 x3\nv -x4 x5", 5,
         "status '' v x1 -x2 x3 -x4 x5 cut 2"},
        {"true literals only, the last line a status without its line feed",
         "v x1 x3\ns OPTIMUM FOUND", 5, "status 'OPTIMUM FOUND' v x1 x3"},
        {"true literals only, the last line a comment without its line feed", "v x1 x3\nc end", 5,
         "status '' v x1 x3"},
        {"true literals only, the last line blanks without its line feed", "v x1 x3\n \t", 5,
         "status '' v x1 x3"},
        {"true literals only, the last line theirs without its line feed", "v x1 x3", 5,
         "status '' v x1 x3 error line 1: the answer ends in the middle of a line, with 3 of the "
         "model's 5 variables given no value: it may have been cut short"},
        {"values missing, but the last line ended", "v x1 -x2\n", 5, "status '' v x1 -x2"},
        {"a whole answer with CRLF line ends",
         "c solver\r\ns OPTIMUM FOUND\r\no 2\r\nv x1 -x2 x3\r\nv -x4 x5\r\n", 5,
         "status 'OPTIMUM FOUND' o 2 v x1 -x2 x3 -x4 x5"},
        {"a comment that looks like values, and a variable given both ways",
         "c v x9\nv x1 x1 -x1\n", 9, "status '' v x1 -x1"},
        {"leading zeros, tabs, blank lines and no final line feed",
         "\n \t\r\nv\tx" + std::string(30, '0') + "3\t\t-x0004 \nv -x2 x1 -x5", 5,
         "status '' v x1 -x2 x3 -x4 -x5 cut 4"},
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
        {"a literal beyond 64 bits is out of range", "v x9223372036854775808 x0001\n", 5,
         "status '' v x1 fault 1:9223372036854775808"},
        {"a literal of endless digits, shown cut", "v -x00" + std::string(60, '7') + "\n", 5,
         "status '' v fault 1:" + std::string(40, '7') + "..."},
        {"a sign alone", "v x1 - x2\n", 5,
         "status '' v x1 error line 1: expected a literal such as x3 or -x3, found '-'"},
        {"lines of no known kind are skipped, the first kept",
         "c\n\nsolution x1\r\nv x2\nPicked up JAVA_TOOL_OPTIONS: -Xmx1g\n", 5,
         "status '' v x2 skipped 2 from 3:'solution x1'"},
        {"a long line of no known kind, cut", "\n" + std::string(100, 'y') + "\nv x1\n", 5,
         "status '' v x1 skipped 1 from 2:'" + std::string(40, 'y') + "...'"},
        {"a line of one byte ends where it ends", "d\nv x1\n2\n", 5,
         "status '' v x1 skipped 2 from 1:'d'"},
        {"c not followed by a blank is no comment", "cat: answer.txt: No such file\nv x1\n", 5,
         "status '' v x1 skipped 1 from 1:'cat: answer.txt: No such file'"},
        {"a kind letter glued to more is no kind", "v1 x2\nsat\nx\to 3\n", 5,
         "status '' skipped 3 from 1:'v1 x2'"},
        {"blanks before a line's kind", "  s SATISFIABLE\n\tv x1\n", 5,
         "status 'SATISFIABLE' v x1"},
        {"a carriage return that ends nothing is no blank", "\r v x1\n", 5,
         "status '' skipped 1 from 1:'\r v x1'"},
        {"a control byte in a line of no known kind",
         "c\nabc\x01"
         "def\nv x1\n",
         5, "status '' error line 2: expected a line of kind c, s, o or v, found 'abc\\x01def'"},
        {"a control byte far into a line of no known kind", std::string(50, 'a') + "\x1b[2J\n", 5,
         "status '' error line 1: expected a line of kind c, s, o or v, found '" +
             std::string(40, 'a') + "...', which holds byte \\x1b at column 51"},
        {"colour sequences in a line of no known kind are text",
         "\x1b[1;31mError\x1b[0m: " + std::string(40, 'a') + "\x1b[0m\nv x1\n", 5,
         "status '' v x1 skipped 1 from 1:'\x1b[1;31mError\x1b[0m: " + std::string(22, 'a') +
             "...'"},
        {"an escape that starts no colour", "log \x1b]0;title\x07\n", 5,
         "status '' error line 1: expected a line of kind c, s, o or v, found "
         "'log \\x1b]0;title\\x07'"},
        {"a colour sequence cut off by the line's end", "log \x1b[31\n", 5,
         "status '' error line 1: expected a line of kind c, s, o or v, found 'log \\x1b[31'"},
        {"a control byte alone on a line", "v x1\n\x7f\nv x2\n", 5,
         "status '' v x1 error line 2: expected a line of kind c, s, o or v, found '\\x7f'"},
        {"values after a claim of no solution", "s UNSATISFIABLE\nc\nv x1\n", 5,
         "status 'UNSATISFIABLE' v error line 3: values on line 3 and 's UNSATISFIABLE' on line 1 "
         "contradict each other"},
        {"a claim of no solution after values", "v\ns UNSATISFIABLE\n", 5,
         "status 'UNSATISFIABLE' v error line 2: values on line 1 and 's UNSATISFIABLE' on line 2 "
         "contradict each other"},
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
        {"an endless objective, out of range", "o " + std::string(100, '9') + "\n", 5,
         "status '' error line 1: the objective value is out of range, found '" +
             std::string(40, '9') + "...'"},
        {"an objective just beyond 64 bits", "o -9223372036854775809\n", 5,
         "status '' error line 1: the objective value is out of range, found "
         "'-9223372036854775809'"},
        {"the lowest objective", "o -9223372036854775808\n", 5, "status '' o -9223372036854775808"},
        {"an objective missing", "o\n", 5,
         "status '' error line 1: expected an objective value after 'o', found ''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both readings are held to the written expectation rather than to each other, so a
        // mistake they share is still found.
        EXPECT_EQ(read_from_memory(c.text, c.variables), c.expected);
        EXPECT_EQ(read_from_memory(c.text, c.variables, answer_reading::plain), c.expected);
        const scratch_folder scratch;
        const std::string path = scratch.file("answer-chunks.txt");
        write_file(path, c.text);
        // The sizes run from 1 to one more than the text, where all of it fits with room to spare.
        // "v x1 \rx2\n" has 9 bytes and is read through 10 sizes; at size 6 a buffer can end right
        // after the carriage return, before it is known whether a line feed follows.
        for (std::size_t chunk = 1; chunk <= c.text.size() + 1; ++chunk) {
            SCOPED_TRACE("a buffer of " + std::to_string(chunk) + " bytes");
            EXPECT_EQ(read_in_chunks(path, c.variables, chunk), c.expected);
        }
    }
}

// The literals of the answer's "v" lines laid out anew, as many on each "v"
// line as fit in `columns`, between the lines before the first and after the
// last. Sets where each "v" line starts and where its line feed is.
std::string rewrapped(const std::string& answer, std::size_t columns,
                      std::vector<std::size_t>& starts, std::vector<std::size_t>& feeds) {
    std::string before, literals, after;
    std::size_t at = 0;
    while (at < answer.size()) {
        // Each line is taken with its line feed, so the answer must end with one.
        const std::size_t end = answer.find('\n', at);
        const std::string line = answer.substr(at, end - at + 1);
        at = end + 1;
        // From "v x1 -x2\n", 9 bytes, the 7 from index 1 are kept: " x1 -x2". The "v" and the line
        // feed go, but the leading blank stays and keeps the literals of successive lines apart.
        // Another line goes before or after the literals by whether any have been seen yet.
        if (line.rfind("v ", 0) == 0)
            literals += line.substr(1, line.size() - 2);
        else
            (literals.empty() ? before : after) += line;
    }
    std::string text = before, row = "v";
    starts.clear();
    feeds.clear();
    // Both offsets are taken from the text as it grows, so they count the lines before the first
    // "v" too and can be used directly as positions in the result.
    auto end_row = [&]() {
        starts.push_back(text.size());
        text += row;
        feeds.push_back(text.size());
        text += "\n";
        row = "v";
    };
    for (std::size_t k = 0; k < literals.size();) {
        // A piece is one blank and the literal after it, so the search starts past the blank at k:
        // " x1 -x2" splits into bytes 0 to 2 and 3 to 6. After the last literal find gives npos,
        // which min turns into the end of the text.
        const std::size_t next = std::min(literals.find(' ', k + 1), literals.size());
        // The width counts the "v" but not the line feed: at 78 columns, a row of 75 bytes ends
        // before a piece of 5. A row that is still just "v" is not ended, so a literal wider than
        // the limit gets a row of its own instead of an empty one before it.
        if (row.size() > 1 && row.size() + (next - k) > columns) end_row();
        row += literals.substr(k, next - k);
        k = next;
    }
    // The loop ends a row just when another literal is waiting, so the last row is still open
    // here.
    end_row();
    return text + after;
}

TEST(answer_reader, every_cut_inside_a_v_line_reads_as_cut_short) {
    // A real answer, its "v" lines as long as clasp writes them and longer:
    // wherever it ends inside one of them, after its "v" and before its line
    // feed, it reads as cut short, fast and byte by byte alike; whole, all
    // of it is read. Only the last line, whole but for its line feed, gives
    // every variable.
    const std::string answer = read_file(std::string(EXAMPLES_DIR) + "/servers.answer");
    // That makes 6040 variables. The number must match the answer exactly: with fewer, literals
    // would be out of range, and with more, even the whole text would leave variables without a
    // value.
    const std::int64_t variables = 40 * (150 + 1); // its instance: 40 servers, 150 VMs
    // Each width places the row ends differently, so the cuts meet different literals at the start
    // and the end of a line.
    for (std::size_t columns : {78, 120, 300, 1000}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        std::vector<std::size_t> starts, feeds;
        const std::string text = rewrapped(answer, columns, starts, feeds);
        ASSERT_GT(starts.size(), 3u);
        byte_source src;
        source_from_memory(src, text.data(), text.size());
        solver_answer whole;
        std::string error;
        // The uncut text has to read well and give every variable first, or the failures below
        // would say nothing about cutting. This reading also supplies the line number of the first
        // "v" row.
        ASSERT_TRUE(read_answer(src, variables, whole, error)) << error;
        ASSERT_EQ(given_count(whole.values), variables);
        std::int64_t cuts = 0, plain = 0;
        for (std::size_t l = 0; l < starts.size(); ++l) {
            const bool last = l + 1 == starts.size();
            // A cut is a length, so one equal to the line feed's offset keeps the row and drops
            // the line feed. For a row "v x1 -x2" at offset 100, the cuts run from 101 to 108. In
            // the last row the final one is left out: there every variable has its value, and the
            // reading succeeds.
            for (std::size_t cut = starts[l] + 1; cut <= feeds[l] - (last ? 1 : 0); ++cut) {
                const std::string line = "line " + std::to_string(whole.values_line + l) + ": ";
                // The cut answer is the same text with a smaller length, so thousands of readings
                // copy nothing.
                source_from_memory(src, text.data(), cut);
                solver_answer a;
                // The string is shared by all the cuts; a message left from the one before must
                // not satisfy the check below.
                error.clear();
                EXPECT_FALSE(read_answer(src, variables, a, error)) << "cut at " << cut;
                // Searching backwards from position 0 asks whether the message begins with this
                // text. What follows differs: an unfinished literal in one case, a count of
                // missing values in the other.
                EXPECT_EQ(error.rfind(line + "the answer ends in the middle of a line", 0), 0u)
                    << "cut at " << cut << ": " << error;
                ++cuts;
                // Lengths divisible by 13 are read by the plain reader as well, and there the two
                // messages must agree to the end, not just in their beginning.
                if (cut % 13 != 0) continue;
                std::string plain_error;
                // The first reading has used up the source, so it is set to the start of the same
                // cut text again.
                source_from_memory(src, text.data(), cut);
                solver_answer b;
                EXPECT_FALSE(read_answer(src, variables, b, plain_error, answer_reading::plain));
                EXPECT_EQ(plain_error, error) << "cut at " << cut;
                ++plain;
            }
        }
        // These totals guard against a test that passes because its loops hardly ran, as they
        // would if few "v" lines were found in the answer.
        EXPECT_GT(cuts, 30000);
        EXPECT_GT(plain, 2000);
    }
}

// The seed is fixed, so each run builds the same 12 texts of 150 rows with 10 literals. No
// expectation is written down: the plain reading from memory is the reference for the other two.
TEST(answer_reader, literals_mostly_in_order_read_in_place_as_one_by_one) {
    // The reader expects each literal to name the variable after the last
    // one and compares the text with it: walks that mostly step by one,
    // through every kind of carry (9 to 10, 1999 to 2000, 99999999 to
    // 100000000, beyond the variables here), with repeats, jumps and steps
    // back, must read as they do byte by byte, by name and through a buffer
    // of one byte.
    std::mt19937_64 random(8);
    // Walks from the lower starts stay among the variables for a while, one from 1999990 passes
    // the last of them after ten single steps, and one from 99999990 begins out of range, so kept
    // values and range faults are both compared.
    const std::int64_t variables = 2000000;
    const scratch_folder scratch;
    const std::string path = scratch.file("answer-in-order.txt");
    for (int round = 0; round < 12; ++round) {
        const std::uint64_t starts[] = {1, 7, 95, 1995, 99995, 1999990, 99999990};
        // Rounds 0 to 6 take each start once and rounds 7 to 11 the first five again, with other
        // random steps. From 95 five single steps carry into a third digit; from 99999990 ten
        // carry into a ninth.
        std::uint64_t v = starts[round % 7];
        std::string text;
        for (int row = 0; row < 150; ++row) {
            text += "v";
            for (int k = 0; k < 10; ++k) {
                // Of 100 draws, 80 step up by one, 5 jump ahead by 2 to 21, 5 go back by 1 to 20,
                // 5 move to one of the starts and 5 repeat the variable. The number is unsigned
                // and must stay above 0, so at 30 or below the step back is not taken, and its
                // draws move to a start instead.
                const unsigned r = static_cast<unsigned>(random() % 100);
                if (r < 80)
                    ++v;
                else if (r < 85)
                    v += 2 + random() % 20;
                else if (r < 90 && v > 30)
                    v -= 1 + random() % 20;
                else if (r < 95)
                    v = starts[random() % 7];
                // The sign is drawn apart from the variable, so a variable met again may be given
                // both ways.
                text += (random() % 2 ? " x" : " -x") + std::to_string(v);
            }
            text += "\n";
        }
        SCOPED_TRACE("round " + std::to_string(round));
        write_file(path, text);
        // The plain reader can serve as the reference because the table of cases above holds it to
        // written results.
        const std::string plain = read_from_memory(text, variables, answer_reading::plain);
        EXPECT_EQ(read_from_memory(text, variables), plain);
        EXPECT_EQ(read_in_chunks(path, variables, 1), plain);
    }
}

TEST(answer_reader, counts_every_range_fault_and_holds_only_the_first) {
    // Millions of faults take no more memory than ten: the first are kept
    // in order, the rest counted, the highest variable remembered.
    const std::int64_t count = 2000000;
    std::string text;
    // Each line has one variable beyond the model's 5, x6 or x7 in turn, so line k + 1 carries
    // fault k. The x1 between them is in range and must be kept among all the faults.
    for (std::int64_t k = 0; k < count; ++k) text += k % 2 ? "v x7\n" : "v x6 x1\n";
    // The largest variable comes last, long after the listed faults are full, so it can be known
    // from highest_out_of_range alone.
    text += "v -x123456789\n";
    byte_source src;
    source_from_memory(src, text.data(), text.size());
    solver_answer a;
    std::string error;
    // Literals out of range do not make the reading fail: it returns true and leaves the faults
    // for the caller to judge.
    ASSERT_TRUE(read_answer(src, 5, a, error)) << error;
    EXPECT_EQ(given(a.values, 1), static_cast<unsigned>(given_true));
    // One fault for each of the 2000000 lines and one for the last; x1 adds none.
    EXPECT_EQ(a.range_fault_count, count + 1);
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(listed_range_faults); ++k) {
        EXPECT_EQ(a.range_faults[k].line, k + 1);
        EXPECT_EQ(a.range_faults[k].variable, k % 2 ? "7" : "6");
    }
    // The literal was -x123456789: the sign plays no part here. The number fits in 64 bits, so the
    // flag for larger ones stays false.
    EXPECT_EQ(a.highest_out_of_range, 123456789u);
    EXPECT_FALSE(a.beyond_64_bits);
}

// Linux reports a peer that closed with unread data as ECONNRESET; other
// systems may report an end of input instead.
#if defined(__linux__)
TEST(answer_reader, a_read_error_mid_answer_is_a_read_error) {
    // A socket whose peer closes with data of its own unread: the reader gets
    // "s OPTI", then ECONNRESET, which must not pass for a malformed status.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both writes must come before the close: the first gives the reader something to get, the
    // second leaves pair[0] with data it has not read, without which its close would look like a
    // plain end of input.
    ASSERT_EQ(write(pair[0], "s OPTI", 6), 6);
    ASSERT_EQ(write(pair[1], "x", 1), 1); // left unread by pair[0]
    // The peer has to be closed before the reading starts. While it is open, a read after "s OPTI"
    // would wait for more bytes that never come.
    close(pair[0]);
    byte_source src;
    source_from_fd(src, pair[1]);
    solver_answer a;
    std::string error;
    EXPECT_FALSE(read_answer(src, 5, a, error));
    // The message carries the system's own words for the error, and the source keeps its number,
    // so a caller can tell a failed read from a malformed answer.
    EXPECT_EQ(error, "read error: Connection reset by peer");
    EXPECT_EQ(src.read_error, ECONNRESET);
    close(pair[1]);
}
#endif

} // namespace
