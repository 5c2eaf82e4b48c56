/*
 * Blocks until a descriptor is ready, first with poll and, where poll answers POLLNVAL for a
 * descriptor that fcntl finds open, with select. Neither wait has a timeout, and both start over
 * after a signal.
 */
#include "io/fd_wait.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>

namespace {

bool wait_with_select(int fd, short events) {
    if (fd >= FD_SETSIZE) return true; // beyond what select can watch: try again
    for (;;) {
        // select may change the set it is given, so each turn builds it afresh.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        const int ready = events & POLLOUT ? select(fd + 1, nullptr, &set, nullptr, nullptr)
                                           : select(fd + 1, &set, nullptr, nullptr, nullptr);
        if (ready >= 0) return true;
        if (errno != EINTR) return false;
    }
}

} // namespace

bool wait_after_poll(int fd, short events, short revents) {
    if ((revents & POLLNVAL) && fcntl(fd, F_GETFD) >= 0) return wait_with_select(fd, events);
    return true;
}

bool wait_for(int fd, short events) {
    pollfd p{fd, events, 0};
    for (;;) {
        if (poll(&p, 1, -1) >= 0) return wait_after_poll(fd, events, p.revents);
        if (errno != EINTR) return false;
    }
}
