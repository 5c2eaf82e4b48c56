#include "fd_wait.hpp"

#include <cerrno>
#include <poll.h>

bool wait_for(int fd, short events) {
    pollfd p{fd, events, 0};
    for (;;) {
        if (poll(&p, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}
