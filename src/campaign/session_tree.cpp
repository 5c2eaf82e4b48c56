// Finds and ends the processes of a session, through /proc on Linux; on
// other systems, through the session's leader alone.
#include "campaign/session_tree.hpp"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "campaign/files.hpp"
#include "campaign/process_tree.hpp"

namespace {

// How often the session is looked at while it winds down.
constexpr long poll_ns = 50 * 1000 * 1000;

// The processes of session sid (its leader alone where /proc is missing),
// and whether one of them runs GNU parallel or the campaign's worker.
std::vector<pid_t> members(pid_t sid, bool& ours) {
    std::vector<pid_t> found;
    ours = false;
    const std::vector<proc_entry> all = all_processes();
    if (all.empty()) {
        if (getsid(sid) == sid) found.push_back(sid);
        ours = !found.empty();
        return found;
    }
    for (const proc_entry& e : all) {
        // A zombie has ended already; its parent, or init, reaps it.
        if (e.session != sid || e.state == 'Z') continue;
        found.push_back(e.pid);
        std::string cmdline;
        read_whole("/proc/" + std::to_string(e.pid) + "/cmdline", cmdline);
        if (cmdline.find("parallel") != std::string::npos ||
            cmdline.find("pack2opb-campaign") != std::string::npos)
            ours = true;
    }
    return found;
}

void signal_all(const std::vector<pid_t>& pids, int signal) {
    for (pid_t p : pids) kill(p, signal);
}

} // namespace

bool session_runs(pid_t sid) {
    if (sid <= 1) return false;
    bool ours = false;
    return !members(sid, ours).empty() && ours;
}

bool end_session(pid_t sid, double kill_delay_s) {
    if (sid <= 1) return true;
    bool ours = false;
    std::vector<pid_t> left = members(sid, ours);
    if (left.empty() || !ours) return true;
    signal_all(left, SIGTERM);
    const long rounds = static_cast<long>(kill_delay_s * 1e9 / poll_ns);
    for (long r = 0; r <= rounds * 2 && !left.empty(); ++r) {
        if (r == rounds) signal_all(left, SIGKILL);
        const struct timespec pause = {0, poll_ns};
        nanosleep(&pause, nullptr);
        reap_ended_children();
        left = members(sid, ours);
    }
    return left.empty();
}

void reap_ended_children() {
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
}
