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
    // The descriptor's offset just past the last byte read, counted from
    // where it stood when the source was made, unless set by a reader that
    // moves it (source_jump).
    std::int64_t offset;
};

constexpr std::size_t source_chunk_size = 64 * 1024;

void source_from_fd(byte_source& src, int fd);
void source_from_memory(byte_source& src, const void* data, std::size_t size);

// Reads the next chunk; false at the end of input or on a read error.
bool refill(byte_source& src);

// Whether n bytes from the next one on are in the buffer, reading more
// after the ones left when they are not: false when the input ends first.
// Pointers into the buffer do not survive it.
bool source_ahead(byte_source& src, std::size_t n);

// Where p, a position in the buffer, lies in the file, by src.offset.
inline std::int64_t offset_of(const byte_source& src, const unsigned char* p) {
    return src.offset - (src.end - p);
}

// Moves the source on to the byte at offset, at or after the next byte, with
// lines more line feeds passed over: within the buffer, or else by moving the
// descriptor's offset, which must be seekable. A failure to move it is a read
// error.
void source_jump(byte_source& src, std::int64_t offset, std::int64_t lines);

// The next byte without consuming it, or -1 at the end of input.
inline int peek_byte(byte_source& src) {
    if (src.pos == src.end && !refill(src)) return -1;
    return *src.pos;
}

// Consumes the byte that peek_byte returned.
inline void skip_byte(byte_source& src) {
    if (*src.pos++ == '\n') ++src.line;
}
