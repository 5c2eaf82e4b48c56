// The campaign's files read whole and written whole, and the folders and
// programs it looks for.
#include "campaign/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t put = write(fd, bytes, length);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

// The file beside path that it is written to first: this process's own,
// also where the folder is shared by the processes of many machines (the
// tasks of a job array).
std::string part_name(const std::string& path) {
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    host[sizeof host - 1] = '\0';
    std::string name = path + ".part-";
    for (const char* c = host; *c; ++c) name += *c == '/' ? '_' : *c;
    return name + "-" + std::to_string(getpid());
}

bool finish_part(int fd, const std::string& part, const std::string& path, bool written) {
    const int saved = errno;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(part.c_str(), path.c_str()) == 0) return true;
    const int cause = written ? errno : saved;
    unlink(part.c_str());
    errno = cause;
    return false;
}

} // namespace

bool read_whole(const std::string& path, std::string& text) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            close(fd);
            return true;
        } else if (errno != EINTR) {
            const int cause = errno;
            close(fd);
            errno = cause;
            return false;
        }
    }
}

bool write_atomically(const std::string& path, const std::string& text) {
    const std::string part = part_name(path);
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    return finish_part(fd, part, path, write_all(fd, text.data(), text.size()));
}

bool copy_atomically(const std::string& from, const std::string& path) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0) {
        close(in);
        return false;
    }
    const std::string part = part_name(path);
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (fd < 0) {
        const int cause = errno;
        close(in);
        errno = cause;
        return false;
    }
    bool written = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            written = false;
            break;
        }
        if (!write_all(fd, buffer, static_cast<std::size_t>(got))) {
            written = false;
            break;
        }
    }
    const int cause = errno;
    close(in);
    errno = cause;
    return finish_part(fd, part, path, written);
}

bool make_dirs(const std::string& path) {
    if (path.empty()) return true;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(path.substr(0, slash))) return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

std::vector<std::string> names_in(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string base_name(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const std::size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string stem(const std::string& path) {
    const std::string base = base_name(path);
    const std::size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

std::string last_line(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0) {
        while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' '))
            --end;
        const std::size_t start = text.find_last_of('\n', end == 0 ? 0 : end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        if (end > from) return text.substr(from, end - from);
        if (from == 0) break;
        end = from;
    }
    return "";
}

std::string find_program(const std::string& program) {
    auto executable = [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               access(path.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos) return executable(program) ? program : "";
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0;;) {
        const std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (dir.empty()) dir = ".";
        if (executable(dir + "/" + program)) return dir + "/" + program;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}
