#include "io/byte_source.hpp"

#include "io/fd_wait.hpp"

#include <cerrno>
#include <cstring>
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

namespace {

// Reads what comes into the room at `at`: how many bytes came, 0 at the end
// of input or on a read error, which is kept.
std::size_t read_more(byte_source& src, unsigned char* at, std::size_t room) {
    if (src.fd < 0 || src.read_error != 0) return 0;
    for (;;) {
        ssize_t got = read(src.fd, at, room);
        if (got > 0) {
            ++src.chunk;
            src.offset += got;
            return static_cast<std::size_t>(got);
        }
        if (got == 0) {
            src.fd = -1; // a terminal is not asked again after its end of input
            return 0;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A descriptor in non-blocking mode, set by whoever shares it:
            // wait for input and leave the mode as it is.
            if (!wait_for(src.fd, POLLIN)) {
                src.read_error = errno;
                return 0;
            }
        } else if (errno != EINTR) {
            src.read_error = errno;
            return 0;
        }
    }
}

} // namespace

bool refill(byte_source& src) {
    const std::size_t got = read_more(src, src.buffer.data(), src.buffer.size());
    if (got == 0) return false;
    src.pos = src.buffer.data();
    src.end = src.pos + got;
    return true;
}

bool source_ahead(byte_source& src, std::size_t n) {
    while (static_cast<std::size_t>(src.end - src.pos) < n) {
        if (src.fd < 0 || src.read_error != 0) return false;
        // The bytes left go to the front, and the rest is read after them;
        // the chunk count tells that the buffer has moved.
        const std::size_t left = static_cast<std::size_t>(src.end - src.pos);
        if (src.buffer.size() < n) { // a buffer smaller than a chunk grows
            std::vector<unsigned char> grown(n);
            std::memcpy(grown.data(), src.pos, left);
            src.pos = grown.data();
            src.buffer.swap(grown);
        }
        unsigned char* const front = src.buffer.data();
        std::memmove(front, src.pos, left);
        src.pos = front;
        src.end = front + left;
        const std::size_t got = read_more(src, front + left, src.buffer.size() - left);
        if (got == 0) return false;
        src.end += got;
    }
    return true;
}
