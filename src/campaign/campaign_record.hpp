// The record of a campaign, DIR/campaign.json: its settings, which a
// resume must share, and a line for each campaign run in DIR (the first
// and each resume): when, on which machine, with which versions.
//
// {
//   "settings": {
//     "time_limit_s": 60, "grace_s": 6, "kill_delay_s": 5, "memory_limit_mib": 0 (a line each),
//     "solvers": [ {"name": ..., "command": ...}, a line each ],
//     "instances": [ {"name": ..., "file": ..., "sha256": ...}, a line each ]
//   },
//   "campaigns": [ {"started": ..., "host": ..., ...}, a line each ],
//   "machines": [ {"host": ..., "cpu": ..., "cores": ..., "memory_mib": ...,
//                  "kernel": ..., "runs": ...}, a line each machine that ran a
//                 complete run, by host ]
// }
#pragma once

#include <string>
#include <vector>

#include "campaign/limits.hpp"
#include "campaign/machine_facts.hpp"
#include "campaign/machine_file.hpp"
#include "campaign/solvers.hpp"

struct instance_sum {
    std::string name, file, sha256;
};

// What a resume must share with the campaign it resumes.
struct campaign_settings {
    run_limits limits;
    std::vector<solver> solvers;
    std::vector<instance_sum> instances;
};

// One campaign run in the folder.
struct campaign_session {
    std::string started; // utc_now()
    long pid = 0;
    bool resume = false;
    machine_facts machine;
    std::string slurm_job_id; // SLURM_JOB_ID, "" outside Slurm
    std::string tools_version, parallel_version;
    std::vector<std::string> solver_versions; // a line per solver of the settings, "" for none
    long jobs_at_once = 0, runs = 0;
    std::string sshloginfile, joblog;
    bool plot_log = false;
};

// The document for the settings, the campaigns' lines, each of those as
// session_line makes it, and the machines that ran the complete runs.
std::string campaign_json(const campaign_settings& s, const std::vector<std::string>& sessions,
                          const std::vector<machine_runs>& machines = {});
std::string session_line(const campaign_settings& s, const campaign_session& c);

// The settings and the campaigns' lines of a document campaign_json made;
// false when text is not one. Its machines are not settings: a resume
// gathers them anew from the runs.
bool read_campaign_json(const std::string& text, campaign_settings& s,
                        std::vector<std::string>& sessions);

// What differs between the settings of the campaign in the folder (was)
// and those of this one, in words; "" when nothing does.
std::string settings_difference(const campaign_settings& was, const campaign_settings& now);

// The SHA-256 of each file, by sha256sum(1), in order; false with the
// reason in error.
bool sha256_of(const std::vector<std::string>& paths, std::vector<std::string>& sums,
               std::string& error);

// The text as a JSON string, quotes included.
std::string json_string(const std::string& text);
