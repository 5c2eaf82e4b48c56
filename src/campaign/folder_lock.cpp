// The folder's lock: flock(2) on DIR/campaign.lock, its holder's lines in it.
#include "campaign/folder_lock.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "campaign/files.hpp"

namespace {

// The value of key among the holder's lines ("key", a tab, the value).
std::string value_of(const std::string& text, const std::string& key) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, key.size() + 1, key + "\t") == 0)
            return text.substr(start + key.size() + 1, end - start - key.size() - 1);
        start = end + 1;
    }
    return "";
}

// Whether the holder the file names is a campaign that runs: on another
// host, one cannot tell, and it is taken to run.
bool runs(const lock_holder& h) {
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    return h.host != host || kill(static_cast<pid_t>(h.pid), 0) == 0 || errno == EPERM;
}

bool write_holder(int fd, const lock_holder& h) {
    const std::string text = lock_text(h);
    // Written over the old lines, then cut to length: a campaign refused
    // meanwhile reads a holder, never an empty file.
    return pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
           ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

} // namespace

std::string lock_text(const lock_holder& h) {
    return "host\t" + h.host + "\npid\t" + std::to_string(h.pid) + "\nparallel_session\t" +
           std::to_string(h.parallel_session) + "\nstarted\t" + h.started + "\n";
}

bool parse_lock(const std::string& text, lock_holder& h) {
    h.host = value_of(text, "host");
    h.pid = std::atol(value_of(text, "pid").c_str());
    h.parallel_session = std::atol(value_of(text, "parallel_session").c_str());
    h.started = value_of(text, "started");
    return !h.host.empty() && h.pid > 0;
}

std::string holder_phrase(const lock_holder& h) {
    return "the campaign of process " + std::to_string(h.pid) + " on host " + h.host +
           ", started " + h.started;
}

lock_result take_lock(const std::string& dir, bool shared, const lock_holder& me, folder_lock& lock,
                      lock_holder& previous, std::string& error) {
    const std::string path = dir + "/campaign.lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return lock_result::failed;
    }
    int got;
    while ((got = flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB)) != 0 && errno == EINTR) {
    }
    std::string text;
    read_whole(path, text);
    previous = lock_holder();
    const bool named = parse_lock(text, previous);
    if (got != 0) {
        const int saved = errno;
        close(fd);
        if (saved != EWOULDBLOCK) {
            error = "cannot lock " + path + ": " + std::strerror(saved);
            return lock_result::failed;
        }
        error = dir + " is in use by " +
                (named && runs(previous) ? holder_phrase(previous)
                                         : std::string("the tasks of a job array (--task)"));
        return lock_result::in_use;
    }
    lock.fd = fd;
    lock.holder = me;
    lock.alone = !shared;
    if (!shared && !write_holder(fd, me)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        release_lock(lock);
        return lock_result::failed;
    }
    return lock_result::taken;
}

void update_lock(folder_lock& lock) {
    if (lock.fd >= 0) write_holder(lock.fd, lock.holder);
}

void release_lock(folder_lock& lock) {
    if (lock.fd < 0) return;
    if (lock.alone) (void)!ftruncate(lock.fd, 0);
    close(lock.fd);
    lock.fd = -1;
}
