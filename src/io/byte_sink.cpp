#include "io/byte_sink.hpp"

#include "io/fd_wait.hpp"
#include "io/large_memory.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How much to hand to write(2) at a time. A pipe takes only as much as its
// capacity before the writer must wait for the reader; writes of that size
// keep both sides busy (a 1 MiB write into a 64 KiB pipe made a run through a
// pipe 1.7 times slower).
std::size_t write_size(int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return sink_buffer_size;
    std::size_t capacity = pipe_buffer_size;
#ifdef F_GETPIPE_SZ
    int size = fcntl(fd, F_GETPIPE_SZ);
    if (size > 0) capacity = static_cast<std::size_t>(size);
#endif
    return std::max(std::min(capacity, sink_buffer_size), min_sink_buffer_size);
}

} // namespace

void open_sink(byte_sink& s, int fd) {
    s.fd = fd;
    s.text = nullptr;
    // Its pages brought in together, before they are cleared.
    const std::size_t size = write_size(fd);
    s.storage.reserve(size);
    bring_in(s.storage.data(), size);
    s.storage.resize(size);
    s.buffer = s.storage.data();
    s.size = s.storage.size();
    s.used = 0;
    s.error = 0;
}

void open_sink(byte_sink& s, std::string* text) {
    s.fd = -1;
    s.text = text;
    s.storage.assign(pipe_buffer_size, 0); // text in memory needs no large writes
    s.buffer = s.storage.data();
    s.size = s.storage.size();
    s.used = 0;
    s.error = 0;
}

void lend_half(byte_sink& s, byte_sink& to) {
    s.size /= 2;
    to.buffer = s.buffer + s.size;
    to.size = s.size;
    to.used = 0;
}

void take_back(byte_sink& s, byte_sink& to) {
    s.size += to.size;
    to.buffer = nullptr;
    to.size = 0;
}

bool feeds_a_process(const byte_sink& s) {
    struct stat st;
    return !s.text && s.fd >= 0 && fstat(s.fd, &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

void flush_sink(byte_sink& s) {
    const std::size_t used = s.used;
    s.used = 0;
    deliver(s, s.buffer, used);
}

void deliver(byte_sink& s, const char* bytes, std::size_t length) {
    if (s.text) {
        s.text->append(bytes, length);
        return;
    }
    while (length > 0 && s.error == 0) {
        ssize_t wrote = write(s.fd, bytes, length);
        if (wrote >= 0) {
            bytes += wrote;
            length -= static_cast<std::size_t>(wrote);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_for(s.fd, POLLOUT)) s.error = errno;
        } else if (errno != EINTR) {
            s.error = errno;
        }
    }
}

bool close_sink(byte_sink& s) {
    flush_sink(s);
    if (s.fd >= 0 && close(s.fd) != 0 && s.error == 0) s.error = errno;
    s.fd = -1;
    return s.error == 0;
}

void put_bytes(byte_sink& s, const char* bytes, std::size_t length) {
    if (s.size == 0) { // a sink whose buffer could not be had writes at once
        deliver(s, bytes, length);
        return;
    }
    while (length > 0) {
        if (s.used == s.size) flush_sink(s);
        const std::size_t part = std::min(length, s.size - s.used);
        std::memcpy(s.buffer + s.used, bytes, part);
        s.used += part;
        bytes += part;
        length -= part;
    }
}
