// Waiting on a non-blocking descriptor where poll(2) cannot watch it, as
// macOS's poll answers POLLNVAL at once for a terminal: the wait must last
// until the descriptor is ready, not spin on EAGAIN.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "io/fd_wait.hpp"

namespace {

void pause_ms(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void set_nonblocking(int fd) {
    ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

TEST(fd_wait, poll_that_cannot_watch_is_waited_out_with_select) {
    // Reading: the other end writes a byte 200 ms later. Answered POLLNVAL,
    // the wait must last until then, so that the read that follows succeeds.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    set_nonblocking(p[0]);
    pid_t writer = fork();
    if (writer == 0) {
        close(p[0]);
        pause_ms(200);
        _exit(write(p[1], "x", 1) == 1 ? 0 : 1);
    }
    close(p[1]);
    char c;
    ASSERT_EQ(read(p[0], &c, 1), -1);
    ASSERT_EQ(errno, EAGAIN);
    EXPECT_TRUE(wait_after_poll(p[0], POLLIN, POLLNVAL));
    EXPECT_EQ(read(p[0], &c, 1), 1);
    EXPECT_NE(fcntl(p[0], F_GETFL) & O_NONBLOCK, 0); // the mode is left as it was
    int status = 0;
    waitpid(writer, &status, 0);
    close(p[0]);

    // Writing: a full pipe that the other end drains 200 ms later.
    ASSERT_EQ(pipe(p), 0);
    set_nonblocking(p[1]);
    while (write(p[1], "xxxxxxxxxxxxxxxx", 16) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);
    pid_t reader = fork();
    if (reader == 0) {
        close(p[1]);
        pause_ms(200);
        char buffer[65536];
        while (read(p[0], buffer, sizeof buffer) > 0) {
        }
        _exit(0);
    }
    close(p[0]);
    EXPECT_TRUE(wait_after_poll(p[1], POLLOUT, POLLNVAL));
    EXPECT_EQ(write(p[1], "x", 1), 1);
    close(p[1]);
    waitpid(reader, &status, 0);
}

TEST(fd_wait, a_closed_descriptor_is_left_to_the_next_read) {
    // POLLNVAL for a descriptor that is not open: nothing to wait for; the
    // read that follows meets EBADF and reports it.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    close(p[1]);
    EXPECT_TRUE(wait_after_poll(p[0], POLLIN, POLLNVAL));
    char c;
    EXPECT_EQ(read(p[0], &c, 1), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
