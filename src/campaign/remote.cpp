// The campaign on the machines of an sshloginfile: the machines checked
// before any run, GNU parallel's arguments for them, one ssh connection
// shared by everything sent to a machine, and the machines left as they
// were found however the campaign ends.

#include "campaign/remote.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "campaign/files.hpp"
#include "campaign/job.hpp"
#include "campaign/login_file.hpp"
#include "campaign/say.hpp"

namespace {

// The name of the file of machines in the scratch folder, and how the
// scratch folder's name, which is also the work folder's, starts.
const char machines_name[] = "machines";
const char work_prefix[] = "pack2opb-campaign-";

// How long ssh waits for a machine to take a connection before it gives up
// on it: long enough for a loaded machine across a network, short enough
// that a machine that went away costs each run sent to it little.
const char connect_timeout_s[] = "10";
// How long a machine's shared connection outlives the last use of it, for
// the gap between one run's end and the next run's start.
const char persist_s[] = "60";
// What ssh adds to a socket's path while it sets it up (".XXXXXXXXXXXXXXXX"),
// and the length of the name %C gives it (a SHA-1 in hex).
constexpr std::size_t socket_suffix = 17, socket_name = 40;

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Whether every character of the text is one that a shell takes as it is.
bool plain(const std::string& text) {
    for (char c : text)
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') &&
            c != '/' && c != '.' && c != '_' && c != '-')
            return false;
    return !text.empty();
}

// Whether a name is that of a work folder of ours, and nothing else: it
// goes into a shell command on each machine as it is.
bool ours(const std::string& name) {
    return name.rfind(work_prefix, 0) == 0 && name.find('/') == std::string::npos &&
           name.find('.') == std::string::npos && plain(name);
}

// A new scratch folder under root: "" if it cannot be made, or if the ssh
// sockets in it would have a path too long for a socket.
std::string scratch_in(const std::string& root) {
    if (!plain(root)) return "";
    std::string path = root + "/" + work_prefix + std::to_string(getpid()) + "-XXXXXX";
    if (path.size() + 1 + socket_name + socket_suffix >= sizeof(sockaddr_un{}.sun_path)) return "";
    return mkdtemp(&path[0]) ? path : "";
}

// The ssh options that make every ssh to a machine share one connection,
// its socket in the scratch folder.
std::string shared_connection(const std::string& scratch) {
    return std::string("-o ControlMaster=auto -o ControlPath=") + scratch +
           "/%C -o ControlPersist=" + persist_s + " -o ConnectTimeout=" + connect_timeout_s;
}

std::string default_ssh() {
    const char* ssh = std::getenv("PARALLEL_SSH");
    return ssh && *ssh ? ssh : "ssh";
}

// Starts a program with no input, its output to out_path (or nowhere);
// returns its process, or -1.
pid_t start(std::vector<std::string> args, const std::string& out_path) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const int in = open("/dev/null", O_RDONLY);
    const int out =
        open(out_path.empty() ? "/dev/null" : out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in >= 0) dup2(in, STDIN_FILENO);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

// Whether the process ended with status 0.
bool ended_well(pid_t pid) {
    if (pid < 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The lines of the machines that answer a login, and those of this
// machine; each machine that does not answer is named with what ssh said.
std::vector<std::string> answering(const std::vector<login_entry>& machines,
                                   const std::string& scratch) {
    const std::string ssh = default_ssh(), options = shared_connection(scratch);
    std::vector<pid_t> checks;
    for (const login_entry& m : machines) {
        const std::string said = scratch + "/said-" + std::to_string(m.line);
        checks.push_back(
            is_here(m)
                ? 0
                : start({"parallel", "--nonall", "-S", login_line(m, ssh, options), "true"}, said));
    }
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < machines.size(); ++k) {
        const login_entry& m = machines[k];
        const std::string said = scratch + "/said-" + std::to_string(m.line);
        if (checks[k] == 0 || ended_well(checks[k])) {
            lines.push_back(login_line(m, ssh, options));
        } else {
            std::string text;
            read_whole(said, text);
            const std::string why = last_line(text);
            say("machine " + m.login + " (line " + std::to_string(m.line) +
                ") does not answer, its runs go to the others" + (why.empty() ? "" : ": " + why));
        }
        unlink(said.c_str());
    }
    return lines;
}

// Removes the files of the scratch folder, then the folder.
void remove_scratch(const std::string& scratch) {
    for (const std::string& name : names_in(scratch)) unlink((scratch + "/" + name).c_str());
    rmdir(scratch.c_str());
}

// The machines of a file that prepare_machines wrote.
std::vector<login_entry> machines_in(const std::string& machines_file) {
    std::string text, error;
    std::vector<login_entry> machines;
    if (!read_whole(machines_file, text) || !read_login_file(text, machines, error))
        machines.clear();
    return machines;
}

} // namespace

std::string checked_login_file(const std::string& sshloginfile, std::string& error) {
    char path[PATH_MAX];
    std::string text;
    if (access(sshloginfile.c_str(), R_OK) != 0 || !realpath(sshloginfile.c_str(), path) ||
        !read_whole(path, text)) {
        error = "sshloginfile " + sshloginfile + ": " + std::strerror(errno);
        return "";
    }
    std::vector<login_entry> machines;
    if (!read_login_file(text, machines, error)) {
        error = "sshloginfile " + sshloginfile + ", " + error;
        return "";
    }
    return path;
}

std::string prepare_machines(const std::string& sshloginfile, std::string& error) {
    std::string text;
    std::vector<login_entry> machines;
    if (!read_whole(sshloginfile, text) || !read_login_file(text, machines, error)) {
        error = "sshloginfile " + sshloginfile +
                " changed: " + (error.empty() ? std::strerror(errno) : error);
        return "";
    }
    const char* tmpdir = std::getenv("TMPDIR");
    std::string scratch = scratch_in(tmpdir && *tmpdir ? tmpdir : "/tmp");
    if (scratch.empty()) scratch = scratch_in("/tmp");
    if (scratch.empty()) {
        error = std::string("cannot make a scratch folder in /tmp: ") + std::strerror(errno);
        return "";
    }
    const std::vector<std::string> lines = answering(machines, scratch);
    std::string kept;
    for (const std::string& line : lines) kept += line + "\n";
    const std::string file = scratch + "/" + machines_name;
    if (lines.empty() || !write_atomically(file, kept)) {
        error = lines.empty() ? "no machine of sshloginfile " + sshloginfile + " answers"
                              : "cannot write " + file + ": " + std::strerror(errno);
        finish_machines(file);
        return "";
    }
    return file;
}

std::vector<std::string> remote_arguments(const std::string& machines_file, long jobs) {
    const std::vector<login_entry> machines = machines_in(machines_file);
    // The folder the runs go in on each machine, in its login's home.
    const std::string work = base_name(folder_of(machines_file));
    // Everything a run reads goes to each machine once, at the start: the
    // programs and the instances, a folder each. Each run's folder comes
    // back whole, in one copy; the runs are left there until the
    // campaign's end removes the work folder.
    // Everything sent to a machine goes through one ssh connection, but each
    // use of it is still a session, a login shell on the machine.
    std::vector<std::string> args = {
        "--sshloginfile", machines_file, "--workdir",      work, "--basefile", "bin", "--basefile",
        "instances",      "--return",    returned_folder()};
    // GNU parallel's copies (its own options, or the user's), with a run's
    // files put in place together at the end, not one by one: a record
    // (the run's last file) never comes back without the others.
    const char* rsync_options = std::getenv("PARALLEL_RSYNC_OPTS");
    args.push_back("--rsync-opts");
    args.push_back(std::string(rsync_options && *rsync_options ? rsync_options : "-rlDzR") +
                   " --delay-updates");
    // A run that failed for the harness (ssh, or the worker's own fault)
    // left no record: it is tried again, on another machine while there is
    // one it has not failed on, and once more.
    args.push_back("--retries");
    args.push_back(std::to_string(machines.size() + 1));
    // Without -j, each line's count, or the machine's cores as GNU parallel
    // finds them.
    if (jobs == 0) args.push_back("-j"), args.push_back("100%");
    // GNU parallel runs the jobs of ':' in a work folder of the campaign's
    // folder that it makes, and sends them no file: they run in the
    // campaign's folder itself, where the programs and the instances are.
    bool here = false;
    for (const login_entry& m : machines) here = here || is_here(m);
    if (here)
        for (const char* word :
             {"test", "\"$PARALLEL_SSHLOGIN\"", "!=", ":", "||", "cd", "..", "||", "exit", "3;"})
            args.push_back(word);
    return args;
}

long machine_slots(const std::string& machines_file, long jobs, long guess) {
    long slots = 0;
    for (const login_entry& m : machines_in(machines_file))
        slots += jobs > 0 ? jobs : m.count > 0 ? m.count : guess;
    return slots > 0 ? slots : guess;
}

void finish_machines(const std::string& machines_file) {
    const std::string scratch = folder_of(machines_file);
    const std::string work = base_name(scratch);
    const std::vector<login_entry> machines = machines_in(machines_file);
    // The work folder's name is ours, of letters, digits and '-' only (see
    // ours): it goes into the command as it is, and no part of the
    // sshloginfile goes into the command. All the machines at once.
    std::vector<pid_t> removals;
    for (const login_entry& m : machines) {
        if (is_here(m)) {
            rmdir(work.c_str()); // the empty one GNU parallel made here
            removals.push_back(0);
        } else {
            removals.push_back(
                ours(work) ? start({"parallel", "--nonall", "-S",
                                    login_line(m, default_ssh(), shared_connection(scratch)),
                                    "rm -rf -- '" + work + "'"},
                                   "")
                           : -1);
        }
    }
    for (std::size_t k = 0; k < machines.size(); ++k) {
        if (removals[k] == 0 || ended_well(removals[k])) continue;
        say("machine " + machines[k].login + " does not answer: its folder " + work +
            " is left there");
    }
    // Each shared connection ends with its last use, not 60 s later.
    for (const std::string& name : names_in(scratch)) {
        struct stat st;
        const std::string socket = scratch + "/" + name;
        if (lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            ended_well(start({"ssh", "-o", "ControlPath=" + socket, "-O", "exit", "machine"}, ""));
    }
    remove_scratch(scratch);
}
