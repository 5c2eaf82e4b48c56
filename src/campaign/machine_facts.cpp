// Reads the machine's facts from the system, and the programs' version
// lines from the programs.
#include "campaign/machine_facts.hpp"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "campaign/files.hpp"
#include "campaign/solvers.hpp"
#include "io/cores.hpp"

namespace {

// How long a program may take to say its version: a solver's wrapper that
// takes --version for a model runs that long at most, at the campaign's start.
constexpr int version_timeout_ms = 2000;
constexpr long bytes_per_mib = 1024 * 1024;

// The value of the first "key : value" line of /proc/cpuinfo with the key.
std::string cpuinfo_value(const std::string& key) {
    std::string text;
    if (!read_whole("/proc/cpuinfo", text)) return "";
    std::size_t at = text.find("\n" + key);
    if (text.compare(0, key.size(), key) == 0) at = 0;
    if (at == std::string::npos) return "";
    const std::size_t colon = text.find(':', at);
    const std::size_t end = text.find('\n', colon);
    if (colon == std::string::npos) return "";
    std::string value = text.substr(colon + 1, end - colon - 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
}

// The words of a command line split at blanks: enough to find a jar.
std::vector<std::string> words(const std::string& command) {
    std::vector<std::string> found;
    std::size_t k = 0;
    while ((k = command.find_first_not_of(" \t", k)) != std::string::npos) {
        const std::size_t end = std::min(command.find_first_of(" \t", k), command.size());
        found.push_back(command.substr(k, end - k));
        k = end;
    }
    return found;
}

// Room for a host name and its end: POSIX allows 255 bytes, and not every
// system defines HOST_NAME_MAX.
constexpr std::size_t host_name_bytes = 256;

} // namespace

machine_facts this_machine() {
    machine_facts m;
    char host[host_name_bytes] = "";
    gethostname(host, sizeof host - 1);
    m.host = host;
    m.cpu = cpuinfo_value("model name");
    m.cores = sysconf(_SC_NPROCESSORS_ONLN);
    m.usable_cores = usable_cores();
    m.memory_mib = static_cast<long>(static_cast<long long>(sysconf(_SC_PHYS_PAGES)) *
                                     sysconf(_SC_PAGESIZE) / bytes_per_mib);
    struct utsname u;
    if (uname(&u) == 0)
        m.kernel = std::string(u.sysname) + " " + u.release + " " + u.version + " " + u.machine;
    return m;
}

std::string utc_now() {
    const time_t now = time(nullptr);
    struct tm t;
    gmtime_r(&now, &t);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &t);
    return text;
}

bool program_output(const std::vector<std::string>& argv, int timeout_ms, std::string& out) {
    int fds[2];
    if (argv.empty() || pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(fds[1], 1);
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) dup2(null, 0), dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        struct pollfd p = {fds[0], POLLIN, 0};
        if (pid < 0 || left <= 0) break;
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue; // a signal, noted by its handler
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        out.append(buffer, got);
    }
    close(fds[0]);
    int status = -1;
    if (pid > 0) {
        kill(-pid, SIGKILL); // whatever it left, or a program that would not stop
        waitpid(pid, &status, 0);
    }
    // Killed once its output had ended, or exited with 0.
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
           (WIFSIGNALED(status) && !out.empty() && out.back() == '\n');
}

std::string version_line(const std::vector<std::string>& argv) {
    std::string out;
    return program_output(argv, version_timeout_ms, out) ? out.substr(0, out.find('\n')) : "";
}

std::string solver_version(const std::string& command) {
    const std::vector<std::string> w = words(command);
    for (std::size_t j = 0; j + 1 < w.size(); ++j) {
        if (w[j] != "-jar") continue;
        char path[PATH_MAX];
        return realpath(w[j + 1].c_str(), path) ? base_name(path) : "";
    }
    std::size_t start = 0, length = 0;
    if (!program_word(command, start, length)) return "";
    const std::string program = command.substr(start, length);
    return find_program(program).empty() ? "" : version_line({program, "--version"});
}
