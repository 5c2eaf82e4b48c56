// Standard input and output handed over in non-blocking mode, as a runtime
// that set O_NONBLOCK on its end of a shared pipe leaves them: reads and
// writes then fail with EAGAIN whenever the peer is slow, and the program must
// wait for it and go on, leaving the mode as it found it.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "run_program.hpp"
#include "scratch.hpp"

namespace {

const std::string bin = PACK2OPB_BIN;
const std::string fixtures = FIXTURE_DIR;

void pause_ms(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void set_nonblocking(int fd) {
    ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

bool is_nonblocking(int fd) {
    return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

// Starts pack2opb with the given descriptors as standard input and output,
// standard error to /dev/null; the child keeps no other end of the pipe.
pid_t start(int in, int out, int other_end) {
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        close(other_end);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int exit_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(nonblocking, standard_input_from_a_writer_that_trickles) {
    const std::string input = read_file(fixtures + "/complete_run.in");
    const scratch_folder scratch;
    const std::string out_path = scratch.file("nonblocking-in.opb");
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    set_nonblocking(pipe_fds[0]);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = start(pipe_fds[0], out, pipe_fds[1]);
    close(out);
    // A few bytes at a time, with pauses in which every read finds nothing.
    for (std::size_t k = 0; k < input.size(); k += 7) {
        pause_ms(20);
        std::size_t length = std::min<std::size_t>(7, input.size() - k);
        ASSERT_EQ(write(pipe_fds[1], input.data() + k, length), static_cast<ssize_t>(length));
    }
    close(pipe_fds[1]);
    EXPECT_EQ(exit_status(pid), 0);
    EXPECT_TRUE(is_nonblocking(pipe_fds[0])); // left as the sharer set it
    close(pipe_fds[0]);
    EXPECT_EQ(read_file(out_path), read_file(fixtures + "/complete_run.opb"));
}

TEST(nonblocking, standard_output_to_a_reader_that_starts_late_and_reads_slowly) {
    // A model of about 1.4 MB, many times what a pipe holds.
    const scratch_folder scratch;
    const std::string instance = scratch.file("nonblocking-out.txt");
    int status = 0;
    run_shell(std::string(GEN_INSTANCE_BIN) + " 30 1000 3 > " + instance, &status);
    ASSERT_EQ(status, 0);
    const std::string expected = run_shell(bin + " < " + instance + " 2>/dev/null", &status);
    ASSERT_EQ(status, 0);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    set_nonblocking(pipe_fds[1]);
    int in = open(instance.c_str(), O_RDONLY);
    pid_t pid = start(in, pipe_fds[1], pipe_fds[0]);
    close(in);
    close(pipe_fds[1]);
    pause_ms(300); // the pipe fills and every write finds it full
    std::string got;
    char chunk[16384];
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            ASSERT_EQ(errno, EINTR);
            continue;
        }
        got.append(chunk, static_cast<std::size_t>(n));
        if (got.size() < 200000) pause_ms(2); // slowly at first
    }
    close(pipe_fds[0]);
    EXPECT_EQ(exit_status(pid), 0);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

} // namespace
