/*
 * Collects a model's text in a buffer and hands it on in large pieces, to a descriptor or to a
 * string. open_writer must come first; the other calls fill the buffer and advance used,
 * flush_writer empties it, and close_writer flushes the rest and reports success. The first error
 * is kept and later text is dropped, so a caller can leave the check to the end.
 */
#include "opb_writer.hpp"

#include "fd_wait.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

std::size_t format_size_line(char* out, std::int64_t variables, std::int64_t constraints) {
    static const char variable_label[] = "* #variable= ";
    static const char constraint_label[] = " #constraint= ";
    char* p = out;
    std::memcpy(p, variable_label, sizeof variable_label - 1);
    p += sizeof variable_label - 1;
    p += format_i64(p, variables);
    std::memcpy(p, constraint_label, sizeof constraint_label - 1);
    p += sizeof constraint_label - 1;
    p += format_i64(p, constraints);
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

namespace {

// How much to hand to write(2) at a time. A pipe takes only as much as its
// capacity before the writer must wait for the reader; writes of that size
// keep both sides busy (a 1 MiB write into a 64 KiB pipe made a run through a
// pipe 1.7 times slower).
std::size_t write_size(int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return writer_buffer_size;
    std::size_t capacity = pipe_buffer_size;
#ifdef F_GETPIPE_SZ
    int size = fcntl(fd, F_GETPIPE_SZ);
    if (size > 0) capacity = static_cast<std::size_t>(size);
#endif
    // However large the pipe, no more than writer_buffer_size is used, and however small, no less
    // than 16 * max_term_chars.
    return std::max(std::min(capacity, writer_buffer_size), 16 * max_term_chars);
}

} // namespace

void open_writer(opb_writer& w, int fd) {
    w.fd = fd;
    w.sink = nullptr;
    w.buffer.resize(write_size(fd));
    w.used = 0;
    w.constraint_count = 0;
    w.error = 0;
}

void open_writer(opb_writer& w, std::string* sink) {
    // This call resets every field, sink included, so sink has to be set after it.
    open_writer(w, -1);
    w.sink = sink;
    w.buffer.resize(pipe_buffer_size); // text in memory needs no large writes
}

void flush_writer(opb_writer& w) {
    const char* p = w.buffer.data();
    std::size_t left = w.used;
    // Reset before writing, so that the buffer has space again even when an error stops the loop;
    // put_bytes relies on that to make progress.
    w.used = 0;
    if (w.sink) {
        w.sink->append(p, left);
        return;
    }
    while (left > 0 && w.error == 0) {
        ssize_t wrote = write(w.fd, p, left);
        if (wrote >= 0) {
            // write may take only part of the text; the loop goes on with the rest.
            p += wrote;
            left -= static_cast<std::size_t>(wrote);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_for(w.fd, POLLOUT)) w.error = errno;
        } else if (errno != EINTR) {
            w.error = errno;
        }
    }
}

void put_bytes(opb_writer& w, const char* text, std::size_t length) {
    while (length > 0) {
        if (w.used == w.buffer.size()) flush_writer(w);
        const std::size_t part = std::min(length, w.buffer.size() - w.used);
        std::memcpy(w.buffer.data() + w.used, text, part);
        w.used += part;
        text += part;
        length -= part;
    }
}

bool close_writer(opb_writer& w) {
    flush_writer(w);
    // An error from close counts only if none came before it. With fd at -1 afterwards, a second
    // call closes nothing.
    if (w.fd >= 0 && close(w.fd) != 0 && w.error == 0) w.error = errno;
    w.fd = -1;
    return w.error == 0;
}

std::size_t term_prefix_length(std::int64_t coefficient, bool negated) {
    // A coefficient of 0 or more takes one character beyond its i64_length, and a negated literal
    // one more than a plain one: with an i64_length of 1, coefficient 5 gives 1 + 1 + 2 = 4, or 5
    // when negated.
    return (coefficient >= 0) + i64_length(coefficient) + (negated ? 3 : 2);
}

void write_header(opb_writer& w, std::int64_t variables, std::int64_t constraints) {
    w.used += format_size_line(room(w), variables, constraints);
}

void begin_objective(opb_writer& w) {
    put_text(w, "min: ", 5);
}

void end_objective(opb_writer& w) {
    put_text(w, ";\n", 2);
}

std::size_t format_constraint_end(char* out, __int128 rhs) {
    char* p = out;
    *p++ = '>';
    *p++ = '=';
    *p++ = ' ';
    p += format_i128(p, rhs);
    *p++ = ';';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

void end_constraint(opb_writer& w, __int128 rhs) {
    w.used += format_constraint_end(room(w), rhs);
    ++w.constraint_count;
}
