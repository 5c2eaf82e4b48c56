// A byte sink over a file descriptor, or over text in memory: the output side
// of the byte source. Bytes gather in one buffer that is handed whole to
// write(2); every write and the final close are checked, and after the first
// failure output is dropped and that failure kept.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct byte_sink {
    int fd = -1;                 // where full buffers go, unless text is set
    std::string* text = nullptr; // when not null, output is appended here instead
    std::vector<char> storage;   // the buffer's memory, unless it is lent by another sink
    char* buffer = nullptr;      // where bytes gather
    std::size_t size = 0;        // how many fit: how much goes to one write
    std::size_t used = 0;
    int error = 0; // errno of the first failed write or close; 0 if none
};

constexpr std::size_t sink_buffer_size = 1 << 20;
// The buffer when the output is a pipe whose capacity is not known.
constexpr std::size_t pipe_buffer_size = 64 * 1024;
// The smallest buffer: a page, which no pipe's capacity is below.
constexpr std::size_t min_sink_buffer_size = 4096;

void open_sink(byte_sink& s, int fd);
void open_sink(byte_sink& s, std::string* text);
// Lends the upper half of s's buffer to to, which has no buffer of its own
// and must not outlive s; s keeps the lower half, which must hold what it has
// gathered, until take_back.
void lend_half(byte_sink& s, byte_sink& to);
void take_back(byte_sink& s, byte_sink& to);

// Whether s's bytes go to a pipe or a socket, whose reader is another process
// that takes them at its own pace, on a processor of its own.
bool feeds_a_process(const byte_sink& s);

// Hands the buffered bytes on.
void flush_sink(byte_sink& s);
// Hands bytes from elsewhere, such as another buffer, to where s's go, past
// its buffer; a failure is kept in s.error as a flush's would be.
void deliver(byte_sink& s, const char* bytes, std::size_t length);
// Flushes and closes the descriptor; false if any write or the close failed.
bool close_sink(byte_sink& s);

// Bytes of any length; straight to where they go when s has no buffer.
void put_bytes(byte_sink& s, const char* bytes, std::size_t length);
inline void put_string(byte_sink& s, const std::string& text) {
    put_bytes(s, text.data(), text.size());
}
// Text ending in a NUL byte, such as a literal, without making a string of it.
inline void put_string(byte_sink& s, const char* text) {
    put_bytes(s, text, std::char_traits<char>::length(text));
}
