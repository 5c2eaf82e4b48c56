#include "run_program.hpp"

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

std::string temp_path(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    std::string path =
        std::string(dir ? dir : "/tmp") + "/pack2opb-test-" + std::to_string(getpid()) + "-" + name;
    return path;
}

namespace {

int open_temp(const std::string& name, std::string& path) {
    path = temp_path(name + "-XXXXXX");
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    path = buffer.data();
    return fd;
}

} // namespace

run_result run_program(const std::string& path, const std::vector<std::string>& args,
                       const std::string& stdin_data, bool merge_stderr) {
    std::string in_path, out_path, err_path;
    int in_fd = open_temp("in", in_path);
    close(in_fd);
    write_file(in_path, stdin_data);
    int out_fd = open_temp("out", out_path);
    int err_fd = merge_stderr ? out_fd : open_temp("err", err_path);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int fd = open(in_path.c_str(), O_RDONLY);
        dup2(fd, 0);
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
    close(out_fd);
    if (!merge_stderr) close(err_fd);

    run_result result;
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = read_file(out_path);
    result.err = merge_stderr ? "" : read_file(err_path);
    unlink(in_path.c_str());
    unlink(out_path.c_str());
    if (!merge_stderr) unlink(err_path.c_str());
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
