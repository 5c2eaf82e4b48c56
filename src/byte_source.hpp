// A byte source over a file descriptor, read in chunks, or over bytes in
// memory. It counts line feeds as bytes are consumed, so a reader always knows
// the line it is on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct byte_source {
    int fd; // -1 for a source over memory only
    std::vector<unsigned char> buffer;
    const unsigned char* pos;
    const unsigned char* end;
    std::int64_t line;   // 1-based line of the next byte
    int read_error;      // errno of a failed read, 0 if none; the source then ends
    std::uint64_t chunk; // how many chunks were read: tells a reader the buffer was refilled
};

constexpr std::size_t source_chunk_size = 64 * 1024;

void source_from_fd(byte_source& src, int fd);
void source_from_memory(byte_source& src, const void* data, std::size_t size);

// Reads the next chunk; false at the end of input or on a read error.
bool refill(byte_source& src);

// The next byte without consuming it, or -1 at the end of input.
inline int peek_byte(byte_source& src) {
    if (src.pos == src.end && !refill(src)) return -1;
    return *src.pos;
}

// Consumes the byte that peek_byte returned.
inline void skip_byte(byte_source& src) {
    if (*src.pos++ == '\n') ++src.line;
}
