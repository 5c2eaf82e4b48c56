// A large instance file read by two threads. The file is cut into stretches
// of equal length; the instance reader parses every other one, and a second
// thread reads the ones between from the file on its own (pread) and scans
// their common entries ahead with the reader's window scan. When the reader
// arrives where a stretch's first entry starts, it takes the stretch's
// entries whole and moves on to where they end. A stretch that cannot be
// taken so (its first line is not where an entry starts, or the list ends
// within it) is read by the reader as any other text: the second thread only
// ever saves the reader work, and never decides what the text means.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "io/byte_source.hpp"
#include "io/large_memory.hpp"

struct ahead_settings {
    std::int64_t stretch_bytes; // how long a stretch of the second thread's is
    std::int64_t between_bytes; // how much the reader reads itself before each
    std::int64_t least_bytes;   // a file with less left to read is read by the reader alone
};

// Stretches of 64 KiB with 64 KiB between, for files of 4 MiB and more,
// where the process may run on two processors; none otherwise.
ahead_settings machine_ahead();

// One stretch's entries, as the second thread found them.
struct ahead_stretch {
    std::int64_t start; // file offset of its first entry's first byte; -1 when it gives none
    std::int64_t stop;  // file offset of the white space after its last entry
    std::int64_t count; // how many entries lie from start to stop
    std::int64_t lines; // how many line feeds
    // The values in 16 bits, with their sums, when all of them fit; else
    // as they are.
    bool small;
    std::unique_ptr<std::int16_t[], free_release> small1, small2;
    std::int64_t sum1, sum2;
    std::unique_ptr<std::int64_t[], free_release> values1, values2;
    bool ready;
};

struct read_ahead {
    int fd = -1;
    std::int64_t first = 0;    // where stretch 0 of the second thread begins
    std::int64_t file_end = 0; // the file's size when reading began
    std::int64_t stretch_bytes = 0, between_bytes = 0;
    std::int64_t room = 0; // entries a stretch can hold
    // The second thread's: the text of the stretch it reads, and the values
    // it scans from it.
    std::unique_ptr<unsigned char[], free_release> text;
    std::unique_ptr<std::int64_t[], free_release> values1, values2;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<ahead_stretch> slots; // stretch h is in slots[h % slots.size()]
    std::int64_t taken = 0;           // the reader is done with the stretches before this one
    bool stopping = false;
    std::thread thread;
    // The reader's own: the offset at which its window scan stops, where the
    // next stretch begins or, once it is ready, where its first entry starts.
    std::int64_t bound = 0;
    std::int64_t used = 0; // how many stretches it took whole
};

// Starts the second thread for the rest of src's file when it is a regular
// file with at least settings.least_bytes left and a thread can be had;
// false, with nothing started, otherwise. src's offsets then count from the
// file's start.
bool start_ahead(read_ahead& a, byte_source& src, const ahead_settings& settings);
// Where stretch a.taken begins; at or past a.file_end when there is none.
std::int64_t next_begin(const read_ahead& a);
// Stretch a.taken, once the second thread is done with it.
const ahead_stretch& wait_stretch(read_ahead& a);
// The reader is done with stretch a.taken; the next one comes next.
void drop_stretch(read_ahead& a);
// Ends the second thread, wherever it is.
void stop_ahead(read_ahead& a);
