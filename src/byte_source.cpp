#include "byte_source.hpp"

#include "fd_wait.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

void source_from_fd(byte_source& src, int fd) {
    src.fd = fd;
    src.buffer.resize(source_chunk_size);
    src.pos = src.end = src.buffer.data();
    src.line = 1;
    src.read_error = 0;
    src.chunk = 0;
}

void source_from_memory(byte_source& src, const void* data, std::size_t size) {
    src.fd = -1;
    src.buffer.clear();
    src.pos = static_cast<const unsigned char*>(data);
    src.end = src.pos + size;
    src.line = 1;
    src.read_error = 0;
    src.chunk = 0;
}

bool refill(byte_source& src) {
    if (src.fd < 0 || src.read_error != 0) return false;
    for (;;) {
        ssize_t got = read(src.fd, src.buffer.data(), src.buffer.size());
        if (got > 0) {
            src.pos = src.buffer.data();
            src.end = src.pos + got;
            ++src.chunk;
            return true;
        }
        if (got == 0) {
            src.fd = -1; // a terminal is not asked again after its end of input
            return false;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A descriptor in non-blocking mode, set by whoever shares it:
            // wait for input and leave the mode as it is.
            if (!wait_for(src.fd, POLLIN)) {
                src.read_error = errno;
                return false;
            }
        } else if (errno != EINTR) {
            src.read_error = errno;
            return false;
        }
    }
}
