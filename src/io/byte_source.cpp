#include "io/byte_source.hpp"

#include "io/fd_wait.hpp"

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
    src.offset = 0;
}

void source_from_memory(byte_source& src, const void* data, std::size_t size) {
    src.fd = -1;
    src.buffer.clear();
    src.pos = static_cast<const unsigned char*>(data);
    src.end = src.pos + size;
    src.line = 1;
    src.read_error = 0;
    src.chunk = 0;
    src.offset = static_cast<std::int64_t>(size);
}

void source_jump(byte_source& src, std::int64_t offset, std::int64_t lines) {
    src.line += lines;
    if (offset <= src.offset) {
        src.pos = src.end - (src.offset - offset);
        return;
    }
    src.pos = src.end = src.buffer.data();
    ++src.chunk; // the bytes before are gone, as after a refill
    if (src.fd < 0 || src.read_error != 0) return;
    if (lseek(src.fd, offset, SEEK_SET) < 0) {
        src.read_error = errno;
        return;
    }
    src.offset = offset;
}

bool refill(byte_source& src) {
    if (src.fd < 0 || src.read_error != 0) return false;
    for (;;) {
        ssize_t got = read(src.fd, src.buffer.data(), src.buffer.size());
        if (got > 0) {
            src.pos = src.buffer.data();
            src.end = src.pos + got;
            ++src.chunk;
            src.offset += got;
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
