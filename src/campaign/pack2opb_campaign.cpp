// pack2opb-campaign: every solver on every instance, through GNU parallel on
// this machine or on the machines of an sshloginfile, each run within its
// time limit, measured and decoded; then a table of the runs, a summary
// and a cactus plot, made from every complete run in the campaign's folder.
// This file holds the campaign's course, step by step, and the worker.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "campaign/cactus.hpp"
#include "campaign/campaign_record.hpp"
#include "campaign/checks.hpp"
#include "campaign/exit_status.hpp"
#include "campaign/files.hpp"
#include "campaign/folder_lock.hpp"
#include "campaign/job.hpp"
#include "campaign/limits.hpp"
#include "campaign/machine_facts.hpp"
#include "campaign/machine_file.hpp"
#include "campaign/options.hpp"
#include "campaign/record.hpp"
#include "campaign/remote.hpp"
#include "campaign/run_one.hpp"
#include "campaign/run_parallel.hpp"
#include "campaign/run_rows.hpp"
#include "campaign/say.hpp"
#include "campaign/session_tree.hpp"
#include "campaign/tables.hpp"
#include "io/cores.hpp"

namespace {

// Whether the run has a complete result in the campaign's folder.
bool complete(const std::string& solver_name, const std::string& instance) {
    std::string text;
    run_record rec;
    return read_whole(run_folder(solver_name, instance) + "/run", text) && parse_record(text, rec);
}

void remove_tree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& name : names_in(path)) remove_tree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// The settings of this campaign, the instances' checksums among them.
bool settings_of(const options& opt, const std::vector<instance_entry>& instances,
                 campaign_settings& s, std::string& error) {
    s.limits = limits_for(opt.limit, opt.memory_mib);
    s.solvers = opt.solvers;
    std::vector<std::string> paths, sums;
    for (const instance_entry& e : instances) paths.push_back(e.path);
    if (!sha256_of(paths, sums, error)) return false;
    for (std::size_t k = 0; k < instances.size(); ++k)
        s.instances.push_back({instances[k].name, instances[k].base, sums[k]});
    return true;
}

// Makes the folder and checks that it can be written in.
bool make_folder(const std::string& dir) {
    if (!make_dirs(dir) || !make_dirs(dir + "/instances") || !make_dirs(dir + "/bin") ||
        !make_dirs(dir + "/joblogs")) {
        say("cannot make " + dir + ": " + std::strerror(errno));
        return false;
    }
    if (!write_atomically(dir + "/.written", "")) {
        say("cannot write in " + dir + ": " + std::strerror(errno));
        return false;
    }
    unlink((dir + "/.written").c_str());
    return true;
}

// Takes the folder's lock and ends what a dead campaign there left running.
bool hold_folder(const options& opt, const std::string& started, folder_lock& lock) {
    const bool task = opt.task > 0;
    lock_holder me{this_machine().host, task ? 0 : static_cast<long>(getpid()), 0, started};
    lock_holder previous;
    std::string error;
    const lock_result got = take_lock(opt.dir, task, me, lock, previous, error);
    // A task on a file system without locks still runs: a campaign there
    // cannot lock the folder either, so none can run beside it.
    if (got == lock_result::failed && task) return true;
    if (got != lock_result::taken) {
        say(error);
        return false;
    }
    if (task || previous.host != me.host || previous.parallel_session == 0) return true;
    if (end_session(static_cast<pid_t>(previous.parallel_session), kill_delay_s)) return true;
    say("the runs of " + holder_phrase(previous) + " (session " +
        std::to_string(previous.parallel_session) + ") would not end");
    release_lock(lock);
    return false;
}

// With --resume or --task, the settings must be those of the campaign in
// the folder, when campaign.json is there; sessions gets its lines.
bool same_settings(const options& opt, const campaign_settings& now,
                   std::vector<std::string>& sessions) {
    std::string text;
    if (!read_whole(opt.dir + "/campaign.json", text)) return true;
    campaign_settings was;
    if (!read_campaign_json(text, was, sessions)) {
        say(opt.dir + "/campaign.json is not as pack2opb-campaign writes it: remove it to go on");
        return false;
    }
    const std::string difference = settings_difference(was, now);
    if (difference.empty()) return true;
    say(std::string(opt.task > 0 ? "--task" : "--resume") + " with other settings than the " +
        "campaign in " + opt.dir + ": " + difference);
    return false;
}

// The programs and the instances go into the folder, which the runs read
// them from, here or on another machine.
bool copy_inputs(const options& opt, const std::string& tools,
                 const std::vector<instance_entry>& instances) {
    for (const char* program : {"pack2opb", "pack2opb-decode", "pack2opb-campaign"}) {
        if (!copy_atomically(tools + "/" + program, opt.dir + "/bin/" + program)) {
            say(std::string("cannot copy ") + program + " into " + opt.dir +
                "/bin: " + std::strerror(errno));
            return false;
        }
    }
    for (const instance_entry& e : instances) {
        if (!copy_atomically(e.path, opt.dir + "/instances/" + e.base)) {
            say("cannot copy " + e.path + " into " + opt.dir +
                "/instances: " + std::strerror(errno));
            return false;
        }
    }
    if (chdir(opt.dir.c_str()) != 0) {
        say("cannot enter " + opt.dir + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// The runs to do, in order: instance by instance, the solvers in turn.
std::vector<run_request> runs_to_do(const options& opt,
                                    const std::vector<instance_entry>& instances) {
    std::vector<run_request> jobs;
    long k = 0;
    for (const instance_entry& e : instances) {
        for (const solver& s : opt.solvers) {
            ++k;
            if (opt.task > 0 && k != opt.task) continue;
            if ((opt.resume || opt.task > 0) && complete(s.name, e.name)) continue;
            jobs.push_back({"instances/" + e.base, e.name, s, opt.limit, 0, opt.memory_mib});
        }
    }
    return jobs;
}

// Writes campaign.json: the settings, the campaigns' lines and the machines
// that ran the complete runs in the folder now.
void write_record(const campaign_settings& s, const std::vector<std::string>& sessions) {
    if (!write_atomically("campaign.json",
                          campaign_json(s, sessions, machines_of(gather_records()))))
        say(std::string("cannot write campaign.json: ") + std::strerror(errno));
}

// Writes campaign.json, this campaign's line after those of the earlier
// ones; returns the campaigns' lines.
std::vector<std::string> record_campaign(const options& opt, const campaign_settings& s,
                                         const std::string& started, long per_machine, long runs,
                                         const std::string& joblog,
                                         std::vector<std::string> sessions) {
    campaign_session c;
    c.started = started;
    c.pid = getpid();
    c.resume = opt.resume;
    c.machine = this_machine();
    const char* slurm = std::getenv("SLURM_JOB_ID");
    c.slurm_job_id = slurm ? slurm : "";
    c.tools_version = PACK2OPB_VERSION;
    c.parallel_version = version_line({"parallel", "--version"});
    for (const solver& x : s.solvers) c.solver_versions.push_back(solver_version(x.command));
    c.jobs_at_once = per_machine;
    c.runs = runs;
    c.sshloginfile = opt.sshloginfile;
    c.plot_log = opt.plot_log;
    c.joblog = joblog;
    if (!opt.resume) sessions.clear();
    sessions.push_back(session_line(s, c));
    write_record(s, sessions);
    return sessions;
}

// The job log's name for a campaign that started at started (UTC):
// joblogs/20261218T053216Z-1234.txt.
std::string joblog_name(const std::string& started) {
    std::string stamp;
    for (char c : started)
        if (c != '-' && c != ':') stamp += c;
    return "joblogs/" + stamp + "-" + std::to_string(getpid()) + ".txt";
}

// Runs the jobs, then makes the tables; the campaign's exit status.
campaign_exit run_and_tabulate(const options& opt, std::vector<run_request>& jobs,
                               const std::string& sshloginfile, long per_machine,
                               const std::string& joblog, folder_lock& lock) {
    // Here, the runs of an instance share its model, translated once.
    remove_tree("models");
    if (sshloginfile.empty()) {
        for (run_request& j : jobs)
            for (const run_request& other : jobs) j.shared_runs += other.instance == j.instance;
    }
    // The machines of the sshloginfile that answer, and their connections.
    std::string machines, error;
    if (!sshloginfile.empty() && !jobs.empty()) {
        machines = prepare_machines(sshloginfile, error);
        if (machines.empty()) {
            say(error);
            return campaign_exit::usage;
        }
    }
    const bool interrupted =
        !jobs.empty() && run_jobs(opt, jobs, per_machine, machines, joblog, lock);
    if (!machines.empty()) finish_machines(machines);
    remove_tree("models");
    plot_options plot;
    plot.log_time = opt.plot_log;
    if (!write_tables(error, plot)) {
        say(error);
        return campaign_exit::usage;
    }
    if (interrupted) {
        say("interrupted: the runs that ended are kept; --resume runs the rest");
        return campaign_exit::interrupted;
    }
    std::vector<std::string> missing;
    for (const run_request& j : jobs)
        if (!complete(j.s.name, j.instance)) missing.push_back(run_folder(j.s.name, j.instance));
    if (!missing.empty()) {
        say(std::to_string(missing.size()) + (missing.size() == 1 ? " run" : " runs") +
            " left no result, the first " + missing[0] + ": see " + opt.dir + "/joblog.txt");
        return campaign_exit::runs_failed;
    }
    return campaign_exit::done;
}

campaign_exit campaign(options& opt, const char* argv0) {
    // A stop signal from here on ends the campaign in its order, whatever
    // it is doing; everything is checked before any run starts.
    watch_stop_signals();
    std::vector<instance_entry> instances;
    std::string sshloginfile, tools, error;
    campaign_settings settings;
    if (!check_before_any_run(opt, argv0, instances, sshloginfile, tools, error) ||
        (!opt.count && !settings_of(opt, instances, settings, error))) {
        say(error);
        return campaign_exit::usage;
    }
    if (stop_signal_seen() != 0) {
        say("interrupted before any run");
        return campaign_exit::interrupted;
    }
    if (opt.count) {
        const std::string count = std::to_string(instances.size() * opt.solvers.size()) + "\n";
        (void)!write(STDOUT_FILENO, count.data(), count.size());
        return campaign_exit::done;
    }
    const std::string started = utc_now();
    folder_lock lock;
    std::vector<std::string> sessions;
    if (!make_folder(opt.dir) || !hold_folder(opt, started, lock)) return campaign_exit::usage;
    if (((opt.resume || opt.task > 0) && !same_settings(opt, settings, sessions)) ||
        !copy_inputs(opt, tools, instances)) {
        release_lock(lock);
        return campaign_exit::usage;
    }
    std::vector<run_request> jobs = runs_to_do(opt, instances);
    if (stop_signal_seen() != 0) {
        release_lock(lock);
        say("interrupted before any run");
        return campaign_exit::interrupted;
    }
    if (opt.task > 0) {
        // A task translates its instance for itself, and makes no tables.
        const int status = jobs.empty() ? code(campaign_exit::done) : run_one(jobs[0]);
        release_lock(lock);
        return static_cast<campaign_exit>(status);
    }
    const long per_machine = opt.jobs > 0 ? opt.jobs : usable_cores();
    const std::string joblog = joblog_name(started);
    sessions = record_campaign(opt, settings, started, per_machine, static_cast<long>(jobs.size()),
                               joblog, sessions);
    const campaign_exit status =
        run_and_tabulate(opt, jobs, sshloginfile, per_machine, joblog, lock);
    // With the tables, the machines that ran the runs.
    write_record(settings, sessions);
    release_lock(lock);
    return status;
}

// The worker, as the campaign's jobs run it: "--run" and a job's columns.
int worker(int argc, char** argv) {
#ifdef __linux__
    // Should GNU parallel die, the run ends too, its solver with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    run_request q;
    std::string error;
    if (!parse_job(std::vector<std::string>(argv + 2, argv + argc), q, error)) {
        say(error);
        return code(campaign_exit::usage);
    }
    watch_stop_signals();
    return run_one(q);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--run") == 0) return worker(argc, argv);
    options opt;
    std::string error;
    if (!parse_arguments(argc, argv, opt, error)) {
        say(error + " (see pack2opb-campaign --help)");
        return code(campaign_exit::usage);
    }
    if (opt.asked_help) {
        const std::string help = help_text();
        (void)!write(STDOUT_FILENO, help.data(), help.size());
        return code(campaign_exit::done);
    }
    if (opt.asked_version) {
        const char version[] = "pack2opb-campaign " PACK2OPB_VERSION "\n";
        (void)!write(STDOUT_FILENO, version, sizeof version - 1);
        return code(campaign_exit::done);
    }
    return code(campaign(opt, argv[0]));
}
