#include "run_program.hpp"

#include "scratch.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
    if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

// A file of no name under temp_root(): made with mkstemp and unlinked at
// once, so that nothing is left of it however the test ends.
int open_unnamed() {
    std::string pattern = temp_root() + "/pack2opb-test-run-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) throw std::runtime_error("cannot make a file like " + pattern);
    unlink(buffer.data());
    return fd;
}

void write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t wrote = write(fd, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) throw std::runtime_error("cannot write a program's standard input");
        done += static_cast<std::size_t>(wrote);
    }
}

// All that fd holds, from its start.
std::string read_all(int fd) {
    if (lseek(fd, 0, SEEK_SET) != 0) throw std::runtime_error("cannot rewind a program's output");
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error("cannot read a program's output");
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

run_result run_program(const std::string& path, const std::vector<std::string>& args,
                       const std::string& stdin_data, bool merge_stderr) {
    const int in_fd = open_unnamed();
    write_all(in_fd, stdin_data);
    lseek(in_fd, 0, SEEK_SET);
    const int out_fd = open_unnamed();
    const int err_fd = merge_stderr ? out_fd : open_unnamed();

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);

    run_result result;
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = read_all(out_fd);
    result.err = merge_stderr ? "" : read_all(err_fd);
    close(in_fd);
    close(out_fd);
    if (!merge_stderr) close(err_fd);
    return result;
}

std::string run_shell(const std::string& command, int* status) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen failed");
    std::string out;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}
