#include "instance/read_ahead.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "instance/entry_window.hpp"
#include "instance/weight_list.hpp"
#include "io/cores.hpp"

namespace {

std::int64_t stretch_begin(const read_ahead& a, std::int64_t h) {
    return a.first + h * (a.stretch_bytes + a.between_bytes);
}

ahead_stretch& slot_of(read_ahead& a, std::int64_t h) {
    return a.slots[static_cast<std::size_t>(h) % a.slots.size()];
}

// How far past its end a stretch's text is read, to find where the next
// stretch's first line starts; a stretch whose last line is longer ends at
// this much.
constexpr std::int64_t stretch_slack = 4096;
constexpr std::size_t ahead_slots = 4;

// The first byte after the first line feed from p on, and after the white
// space that follows it; end when there is none. The line feeds passed over
// lie before any stretch's first entry, and are not counted.
const unsigned char* next_line(const unsigned char* p, const unsigned char* end) {
    const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!feed) return end;
    std::int64_t uncounted = 0;
    return skip_white_in(static_cast<const unsigned char*>(feed) + 1, end, uncounted);
}

// Reads up to length bytes at offset into a.text; returns how many were read.
std::int64_t read_text(read_ahead& a, std::int64_t offset, std::int64_t length) {
    std::int64_t got = 0;
    while (got < length) {
        const ssize_t n = pread(a.fd, a.text.get() + got, static_cast<std::size_t>(length - got),
                                static_cast<off_t>(offset + got));
        if (n > 0)
            got += n;
        else if (n == 0 || errno != EINTR)
            break; // the end, or an error, which the reader meets by itself
    }
    return got;
}

// The stretch's values, scanned into the second thread's arrays, go to the
// stretch in 16 bits when they fit, as the reader's lists hold them, with
// their sums: the reader then copies them whole. Otherwise they go as they
// are, and only then are the stretch's wide arrays touched.
void keep_values(const read_ahead& a, ahead_stretch& s, std::int64_t count) {
    const std::int64_t* const v1 = a.values1.get();
    const std::int64_t* const v2 = a.values2.get();
    s.small = narrow_all(v1, count, s.small1.get(), s.sum1) &&
              narrow_all(v2, count, s.small2.get(), s.sum2);
    if (!s.small) {
        std::memcpy(s.values1.get(), v1, static_cast<std::size_t>(count) * sizeof *v1);
        std::memcpy(s.values2.get(), v2, static_cast<std::size_t>(count) * sizeof *v2);
    }
}

// Stretch h's entries, from the first line that starts in it to the last
// entry before the first line that starts in the next stretch.
void make_stretch(read_ahead& a, ahead_stretch& s, std::int64_t h) {
    s.start = -1;
    s.count = s.lines = 0;
    const std::int64_t begin = stretch_begin(a, h);
    const std::int64_t got =
        read_text(a, begin, std::min(a.stretch_bytes + stretch_slack, a.file_end - begin));
    const unsigned char* const text = a.text.get();
    const unsigned char* const end = text + got;
    const unsigned char* base = next_line(text, end);
    const unsigned char* const last =
        got > a.stretch_bytes ? next_line(text + a.stretch_bytes, end) : end;
    const unsigned char* const start = base;
    std::int64_t count = 0, lines = 0;
    while (end - base >= scan_window + 16 && count + window_entries <= a.room) {
        const window_read w = read_window(base, window_entries, last - base,
                                          a.values1.get() + count, a.values2.get() + count);
        count += w.count;
        lines += w.line_feeds;
        base += w.at;
        if (w.undecided || w.at == 0) break;
    }
    if (count == 0) return;
    keep_values(a, s, count);
    s.start = begin + (start - text);
    s.stop = begin + (base - text);
    s.count = count;
    s.lines = lines;
}

void ahead_loop(read_ahead* a) {
    for (std::int64_t h = 0;; ++h) {
        ahead_stretch* s;
        {
            std::unique_lock<std::mutex> held(a->lock);
            while (!a->stopping && h >= a->taken + static_cast<std::int64_t>(a->slots.size()))
                a->changed.wait(held);
            if (a->stopping || stretch_begin(*a, h) >= a->file_end) return;
            s = &slot_of(*a, h);
        }
        make_stretch(*a, *s, h);
        {
            std::lock_guard<std::mutex> held(a->lock);
            s->ready = true;
        }
        a->changed.notify_all();
    }
}

} // namespace

ahead_settings machine_ahead() {
    if (usable_cores() < 2) return {0, 0, INT64_MAX};
    return {64 * 1024, 64 * 1024, 4 * 1024 * 1024};
}

bool start_ahead(read_ahead& a, byte_source& src, const ahead_settings& settings) {
    struct stat st;
    if (src.fd < 0 || settings.stretch_bytes <= 0 || settings.between_bytes < 0 ||
        fstat(src.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const off_t at = lseek(src.fd, 0, SEEK_CUR);
    if (at < 0) return false;
    src.offset = at;
    const std::int64_t here = offset_of(src, src.pos);
    if (st.st_size - here < settings.least_bytes) return false;
    a.fd = src.fd;
    a.stretch_bytes = settings.stretch_bytes;
    a.between_bytes = settings.between_bytes;
    a.first = here + a.between_bytes;
    a.file_end = st.st_size;
    // An entry takes 6 bytes at least, "a 1 1" and white space.
    a.room = (a.stretch_bytes + stretch_slack) / 6 + window_entries;
    // Untouched until used: the system then brings in only the pages that
    // hold text and values.
    const std::size_t text_bytes = static_cast<std::size_t>(a.stretch_bytes + stretch_slack);
    a.text.reset(static_cast<unsigned char*>(allocate_large(text_bytes)));
    const std::size_t bytes = static_cast<std::size_t>(a.room) * sizeof(std::int64_t);
    const std::size_t small_bytes = static_cast<std::size_t>(a.room) * sizeof(std::int16_t);
    a.values1.reset(static_cast<std::int64_t*>(allocate_large(bytes)));
    a.values2.reset(static_cast<std::int64_t*>(allocate_large(bytes)));
    a.slots.resize(ahead_slots);
    for (ahead_stretch& s : a.slots) {
        s.values1.reset(static_cast<std::int64_t*>(allocate_large(bytes)));
        s.values2.reset(static_cast<std::int64_t*>(allocate_large(bytes)));
        s.small1.reset(static_cast<std::int16_t*>(allocate_large(small_bytes)));
        s.small2.reset(static_cast<std::int16_t*>(allocate_large(small_bytes)));
        s.ready = false;
    }
    a.bound = a.first;
    try {
        a.thread = std::thread(ahead_loop, &a);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

std::int64_t next_begin(const read_ahead& a) {
    return stretch_begin(a, a.taken);
}

const ahead_stretch& wait_stretch(read_ahead& a) {
    ahead_stretch& s = slot_of(a, a.taken);
    std::unique_lock<std::mutex> held(a.lock);
    while (!s.ready) a.changed.wait(held);
    return s;
}

void drop_stretch(read_ahead& a) {
    {
        std::lock_guard<std::mutex> held(a.lock);
        slot_of(a, a.taken).ready = false;
        ++a.taken;
    }
    a.changed.notify_all();
    a.bound = next_begin(a);
}

void stop_ahead(read_ahead& a) {
    if (!a.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> held(a.lock);
        a.stopping = true;
    }
    a.changed.notify_all();
    a.thread.join();
}
