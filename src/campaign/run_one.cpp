// One run: its model taken, its solver run and measured, its answer
// decoded, its record written last.
#include "campaign/run_one.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "campaign/child_run.hpp"
#include "campaign/decoder_verdict.hpp"
#include "campaign/exit_status.hpp"
#include "campaign/files.hpp"
#include "campaign/limits.hpp"
#include "campaign/machine_file.hpp"
#include "campaign/record.hpp"
#include "campaign/say.hpp"
#include "campaign/shared_model.hpp"

namespace {

// The shell's exit statuses for a program it could not run: found but not
// executable, or not found.
constexpr int cannot_execute_exit = 126, not_found_exit = 127;
// Room for a host name, with its end.
constexpr std::size_t host_name_bytes = 256;

int harness_fault(const std::string& folder, const std::string& what) {
    say(folder + ": " + what);
    return code(campaign_exit::harness_fault);
}

std::string seconds_text(double s) {
    const long long ms = static_cast<long long>(s * 1000 + 0.5);
    std::string frac = std::to_string(ms % 1000);
    return std::to_string(ms / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

// The shell's own message when it could not run the program, or "".
std::string not_run(const child_end& end, const std::string& err_path) {
    if (end.exit != cannot_execute_exit && end.exit != not_found_exit) return "";
    std::string err;
    read_whole(err_path, err);
    const std::string line = last_line(err);
    if (end.exit == not_found_exit && line.find("not found") == std::string::npos) return "";
    return line.empty() ? "status " + std::to_string(end.exit) : line;
}

// The record's fields known before the run: what it is, and where.
run_record record_of(const run_request& q) {
    run_record rec;
    rec.instance = q.instance;
    rec.instance_file = q.instance_file;
    rec.solver = q.s.name;
    rec.command = q.s.command;
    rec.time_limit_s = q.limit;
    rec.memory_limit_mib = q.memory_limit_mib;
    char host[host_name_bytes] = "";
    if (gethostname(host, sizeof host - 1) == 0) rec.host = host;
    const char* job = std::getenv("SLURM_ARRAY_JOB_ID");
    if (!job) job = std::getenv("SLURM_JOB_ID");
    const char* task = std::getenv("SLURM_ARRAY_TASK_ID");
    rec.slurm_job = job ? job : "";
    rec.slurm_task = task ? task : "";
    return rec;
}

// Runs the solver on the model and the decoder on its answer, into rec;
// "" when they ran, else the harness's fault.
std::string solve_and_decode(const run_request& q, const std::string& folder,
                             const model_use& model, run_record& rec) {
    const child_end end = run_child(command_for(q.s, model.path, q.limit),
                                    {"/dev/null", folder + "/answer", folder + "/solver.err"},
                                    limits_for(q.limit, q.memory_limit_mib));
    if (end.interrupted || stop_signal_seen() != 0) return "";
    if (!end.started) return end.error;
    const std::string solver_not_run = not_run(end, folder + "/solver.err");
    if (!solver_not_run.empty()) return "the solver could not be run: " + solver_not_run;
    if (!model_still_there(model)) return "the model " + model.path + " went during the run";
    if (end.left_running > 0)
        return std::to_string(end.left_running) + " of the solver's processes could not be ended";
    rec.wall_s = seconds_text(end.wall_s);
    rec.cpu_s = seconds_text(end.cpu_s);
    rec.max_rss_kib = end.max_rss_kib;
    rec.solver_exit = end.exit;
    rec.killed = end.termed;
    rec.memout = end.memout;
    rec.within_limit = end.wall_s <= static_cast<double>(q.limit);
    const child_end decoded =
        run_child("bin/pack2opb-decode --json " + shell_quoted(q.instance_file) + " " +
                      shell_quoted(folder + "/answer"),
                  {"/dev/null", folder + "/decode.json", folder + "/decode.err"}, {0, 0, 0, 0});
    if (decoded.interrupted || stop_signal_seen() != 0) return "";
    if (!decoded.started) return decoded.error;
    const std::string decoder_not_run = not_run(decoded, folder + "/decode.err");
    if (!decoder_not_run.empty()) return "the decoder could not be run: " + decoder_not_run;
    rec.decoder_exit = decoded.exit;
    std::string json, errors;
    read_whole(folder + "/decode.json", json);
    read_whole(folder + "/decode.err", errors);
    take_verdict(json, errors, rec);
    return "";
}

// The run's turn at its folder: a worker of the same run still going (one
// a killed campaign left) ends first. -1 when a stop signal comes first.
int take_run_folder(const std::string& folder) {
    // The folder itself is locked: a lock file would be left behind.
    return open_locked(folder.c_str(), O_RDONLY | O_DIRECTORY, LOCK_EX);
}

// The run, its turn taken at its folder.
int run_in_turn(const run_request& q, const std::string& folder) {
    // What an earlier run left is not this run's.
    for (const char* name : {"run", "machine", "answer", "solver.err", "decode.json", "decode.err"})
        unlink((folder + "/" + name).c_str());
    if (access(q.instance_file.c_str(), R_OK) != 0)
        return harness_fault(folder, "cannot read the instance " + q.instance_file + ": " +
                                         std::strerror(errno));
    run_record rec = record_of(q);
    model_use model = take_model(q, folder);
    std::string fault = model.path.empty() && !model.refused ? model.error : "";
    if (model.refused) {
        rec.verdict = outcome::bad_instance;
        rec.message = model.error;
        // Every run has the same files, which another machine sends back.
        for (const char* name : {"answer", "solver.err", "decode.json", "decode.err"})
            if (fault.empty() && !write_atomically(folder + "/" + name, ""))
                fault = "cannot write " + folder + "/" + name + ": " + std::strerror(errno);
    } else if (!model.path.empty()) {
        fault = solve_and_decode(q, folder, model, rec);
    }
    const bool stopped = model.interrupted || stop_signal_seen() != 0;
    give_back_model(q, model, fault.empty() && !stopped);
    if (stopped) return code(campaign_exit::interrupted);
    if (!fault.empty()) return harness_fault(folder, fault);
    // The machine's facts go with the run, wherever it ran.
    if (!write_atomically(folder + "/machine", machine_file_text(this_machine())))
        return harness_fault(folder, std::string("cannot write its machine's facts: ") +
                                         std::strerror(errno));
    if (!write_atomically(folder + "/run", record_text(rec)))
        return harness_fault(folder,
                             std::string("cannot write its record: ") + std::strerror(errno));
    return code(campaign_exit::done);
}

} // namespace

std::string run_folder(const std::string& solver, const std::string& instance) {
    return "runs/" + solver + "/" + instance;
}

int run_one(const run_request& q) {
    const std::string folder = run_folder(q.s.name, q.instance);
    if (!make_dirs(folder))
        return harness_fault(folder, std::string("cannot make it: ") + std::strerror(errno));
    const int turn = take_run_folder(folder);
    if (turn < 0 && stop_signal_seen() != 0) return code(campaign_exit::interrupted);
    if (turn < 0)
        return harness_fault(folder, std::string("cannot lock it: ") + std::strerror(errno));
    const int status = run_in_turn(q, folder);
    close(turn);
    return status;
}
