// The worker's stop signals and its wake-up pipe, through which a child's
// end or a stop signal ends the wait at once.
#include "campaign/stop_signals.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <time.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stop_signal = 0;
// A byte comes down it when a child ends or a stop signal comes.
int wake_pipe[2] = {-1, -1};

// Without the pipe (the handlers not set), the wait polls this often.
constexpr long unwatched_pause_ns = 10 * 1000 * 1000;
// The longest single sleep: a wait of more wakes to look again.
constexpr double longest_sleep_s = 1;

void wake() {
    const int saved = errno;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], "", 1);
    errno = saved;
}

void note_stop(int signal) {
    stop_signal = signal;
    wake();
}

void note_child(int) {
    wake();
}

} // namespace

void watch_stop_signals() {
#ifdef __linux__
    prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction a;
    std::memset(&a, 0, sizeof a);
    a.sa_handler = note_stop;
    sigemptyset(&a.sa_mask);
    sigaction(SIGINT, &a, nullptr);
    sigaction(SIGTERM, &a, nullptr);
    sigaction(SIGHUP, &a, nullptr);
    a.sa_handler = note_child;
    a.sa_flags = SA_NOCLDSTOP | SA_RESTART;
    sigaction(SIGCHLD, &a, nullptr);
}

int stop_signal_seen() {
    return stop_signal;
}

void wait_for_wake(double seconds) {
    if (wake_pipe[0] < 0) {
        const struct timespec pause = {0, unwatched_pause_ns};
        nanosleep(&pause, nullptr);
        return;
    }
    struct pollfd p = {wake_pipe[0], POLLIN, 0};
    const int ms = static_cast<int>(std::min(std::max(seconds, 0.0), longest_sleep_s) * 1000) + 1;
    if (poll(&p, 1, ms) > 0) {
        char drained[64];
        while (read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
    }
}

int open_locked(const char* path, int flags, int how) {
    const int fd = open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    while (flock(fd, how) != 0) {
        if (errno != EINTR || stop_signal_seen() != 0) {
            close(fd);
            return -1;
        }
    }
    return fd;
}
