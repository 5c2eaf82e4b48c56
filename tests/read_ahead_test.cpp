// A file read by two threads: the reader with its stretches read ahead gives
// what the reader alone gives, for any text and wherever the stretches fall:
// the same instance or the same error, the same line, and the same place in
// the file where reading stopped.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "instance/instance.hpp"
#include "instance_text.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

// The reader alone, byte by byte (names kept), from memory.
std::string read_alone(const std::string& text) {
    byte_source src;
    source_from_memory(src, text.data(), text.size());
    instance inst;
    instance_names names;
    std::string error;
    const bool read = read_instance(src, inst, error, &names);
    return reading_outcome(read, inst, error, src);
}

// The reader with stretches read ahead, from the file at path; how many
// stretches it took whole goes to stretches.
std::string read_ahead_of(const std::string& path, const ahead_settings& settings,
                          std::int64_t& stretches) {
    byte_source src;
    const int fd = open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    source_from_fd(src, fd);
    instance inst;
    std::string error;
    const bool read = read_instance_ahead(src, inst, error, settings, stretches);
    const std::string out = reading_outcome(read, inst, error, src);
    // The descriptor stands just past the bytes the source holds.
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), src.offset);
    close(fd);
    return out;
}

// An instance of n bins and m items, an entry a line; entry k's two values
// come from value(k, 0) and value(k, 1), and each line ends with line_end.
template <typename values>
std::string entry_lines(int n, int m, values value, const std::string& line_end = "\n") {
    std::string text = std::to_string(n) + line_end;
    for (int k = 0; k < n + m; ++k) {
        if (k == n) text += std::to_string(m) + line_end;
        text += (k < n ? "bin" : "item") + std::to_string(k) + " " + value(k, 0) + " " +
                value(k, 1) + line_end;
    }
    return text;
}

std::string small_value(int k, int which) {
    return std::to_string((k * 7919 + which * 104729) % 1000 + 1);
}

TEST(read_ahead, gives_what_the_reader_alone_gives) {
    // A byte that ends no number, after the first digit of an entry's first
    // number two thirds in; and the last entry without its last number.
    std::string faulty = entry_lines(20, 3000, small_value);
    const std::size_t line = faulty.find('\n', faulty.size() * 2 / 3) + 1;
    faulty.insert(faulty.find(' ', line) + 2, "x");
    std::string cut = entry_lines(10, 2000, small_value);
    cut.resize(cut.rfind(' '));
    // Lines like entries after the last item, which the list does not hold.
    std::string extra;
    for (int k = 0; k < 2000; ++k) extra += "extra" + std::to_string(k) + " 5 6\n";
    // Every token on a line of its own.
    std::string across = entry_lines(50, 3000, small_value);
    for (char& c : across)
        if (c == ' ') c = '\n';
    const struct {
        const char* name;
        std::string text;
        bool takes; // whether some stretch must be taken whole
    } cases[] = {
        {"an entry a line", entry_lines(50, 3000, small_value), true},
        {"CRLF line ends", entry_lines(50, 3000, small_value, "\r\n"), true},
        {"blank lines and blanks before each line", entry_lines(5, 3000, small_value, "\n\n \t"),
         true},
        {"weights beyond 16 and 32 bits, and negative",
         entry_lines(10, 3000,
                     [](int k, int which) {
                         const long long v[] = {70000, -5000000000LL, 3, -40000, 2147483648LL};
                         return std::to_string(v[(k + which) % 5]);
                     }),
         true},
        {"weights of 16 digits, whose sum is beyond 64 bits",
         entry_lines(
             3000, 10,
             [](int k, int which) { return std::to_string(9999999999999999LL - k - which); }),
         true},
        {"a weight beyond 16 bits now and then",
         entry_lines(10, 3000,
                     [](int k, int which) {
                         return std::to_string(k % 301 == 0 && which == 1 ? 40000 : k % 97);
                     }),
         true},
        {"numbers too long for the window now and then",
         entry_lines(10, 3000,
                     [](int k, int which) {
                         return k % 13 == 0 ? "+000000000000000000000" + std::to_string(k)
                                            : small_value(k, which);
                     }),
         true},
        {"many bins, the item count inside a stretch", entry_lines(3000, 3000, small_value), true},
        {"entries after the last item", entry_lines(10, 2000, small_value) + extra, true},
        {"a fault deep in the text", faulty, true},
        {"input that ends inside the last entry", cut, true},
        {"all on one line", entry_lines(50, 3000, small_value, " "), false},
        {"entries across lines", across, false},
        {"no entries at all", "0\n0\n" + std::string(5000, '\n'), false},
    };
    const scratch_folder scratch;
    const std::string path = scratch.file("pack2opb-read-ahead.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path, c.text);
        const std::string alone = read_alone(c.text);
        // Stretches from a few bytes to more than the whole text, with the
        // reader's own text between them or none.
        std::int64_t most = 0;
        for (std::int64_t stretch : {1, 40, 97, 256, 1000, 100000})
            for (std::int64_t between : {0, 13, 200}) {
                SCOPED_TRACE("stretches of " + std::to_string(stretch) + " bytes, " +
                             std::to_string(between) + " between");
                std::int64_t stretches = -1;
                EXPECT_EQ(read_ahead_of(path, {stretch, between, 0}, stretches), alone);
                most = std::max(most, stretches);
            }
        if (c.takes) {
            EXPECT_GT(most, 0);
        }
    }
}

TEST(read_ahead, only_for_a_large_regular_file) {
    const std::string text = entry_lines(10, 3000, small_value);
    const scratch_folder scratch;
    const std::string path = scratch.file("pack2opb-read-ahead-small.txt");
    write_file(path, text);
    std::int64_t stretches = -1;
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    // Less left to read than the least: the reader reads alone.
    EXPECT_EQ(read_ahead_of(path, {100, 100, size + 1}, stretches), read_alone(text));
    EXPECT_EQ(stretches, 0);
    EXPECT_EQ(read_ahead_of(path, {100, 100, size}, stretches), read_alone(text));
    EXPECT_GT(stretches, 0);
    // A pipe is read alone.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_EQ(write(pipe_ends[1], "1 b 1 2 0", 9), 9);
    close(pipe_ends[1]);
    byte_source src;
    source_from_fd(src, pipe_ends[0]);
    instance inst;
    std::string error;
    ASSERT_TRUE(read_instance_ahead(src, inst, error, {1, 0, 0}, stretches)) << error;
    EXPECT_EQ(stretches, 0);
    EXPECT_EQ(weight_vector(inst.capacity2), std::vector<std::int64_t>{2});
    close(pipe_ends[0]);
}

TEST(read_ahead, starts_where_the_descriptor_stands) {
    // Standard input may come part read: offsets count from the file's start,
    // and what was read before is not the instance's.
    const std::string text = entry_lines(10, 3000, small_value);
    const std::string junk = "junk 1 2\n";
    const scratch_folder scratch;
    const std::string path = scratch.file("pack2opb-read-ahead-offset.txt");
    write_file(path, junk + text + "rest");
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_EQ(lseek(fd, static_cast<off_t>(junk.size()), SEEK_SET),
              static_cast<off_t>(junk.size()));
    byte_source src;
    source_from_fd(src, fd);
    instance inst;
    std::string error;
    std::int64_t stretches = 0;
    ASSERT_TRUE(read_instance_ahead(src, inst, error, {200, 100, 0}, stretches)) << error;
    EXPECT_GT(stretches, 0);
    EXPECT_EQ(inst.item_count, 3000);
    EXPECT_EQ(weight_at(inst.demand2, 2999), std::stoll(small_value(3009, 1)));
    EXPECT_EQ(offset_of(src, src.pos), static_cast<std::int64_t>(junk.size() + text.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(src.pos), src.end - src.pos), "rest");
    close(fd);
}

} // namespace
