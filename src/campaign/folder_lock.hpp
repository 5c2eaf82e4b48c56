// One campaign per output folder at a time: a lock on DIR/campaign.lock,
// which names its holder (host, process, GNU parallel's session, when it
// started). The system lets go of it when its holder ends, however it
// ends, so a lock whose holder died is taken over; what the dead campaign
// left running is then found from the session the file names. The tasks
// of a job array share the lock among themselves.
#pragma once

#include <string>
#include <sys/types.h>

struct lock_holder {
    std::string host;
    long pid = 0;
    long parallel_session = 0; // GNU parallel's session, 0 before it starts
    std::string started;       // UTC, as campaign.json gives it
};

struct folder_lock {
    int fd = -1;
    bool alone = false; // not shared with the tasks of a job array
    lock_holder holder; // what the file says of this campaign
};

enum class lock_result {
    taken,  // held now; previous says what the file named before, if anything
    in_use, // another campaign, or a task of a job array, holds it
    failed, // the file cannot be opened or locked (error says why)
};

// Takes DIR's lock: shared for a task of a job array, else alone; the
// holder's lines written in the file when alone.
lock_result take_lock(const std::string& dir, bool shared, const lock_holder& me, folder_lock& lock,
                      lock_holder& previous, std::string& error);

// Writes the holder's lines again, GNU parallel's session now known.
void update_lock(folder_lock& lock);

// Empties the file (nothing holds the folder) and lets go of the lock.
void release_lock(folder_lock& lock);

// The file's lines for a holder, and the holder they name; false when the
// text names none.
std::string lock_text(const lock_holder& h);
bool parse_lock(const std::string& text, lock_holder& h);

// "the campaign of process 1234 on host h, started 2026-12-18T05:00:00Z",
// for the message that refuses a second campaign.
std::string holder_phrase(const lock_holder& h);
