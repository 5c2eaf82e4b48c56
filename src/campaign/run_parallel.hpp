// Runs the campaign's jobs through GNU parallel, in a session of its own
// that holds everything under it, with the progress on a terminal. A stop
// signal to the campaign, or the campaign's death, ends GNU parallel; and
// nothing of the session is left running when run_jobs returns.
#pragma once

#include <string>
#include <vector>

#include "campaign/folder_lock.hpp"
#include "campaign/options.hpp"
#include "campaign/run_one.hpp"

// Writes jobs.tsv and runs its jobs, here or on the machines of the file
// that prepare_machines made (machines, "" for none), parallel's job log in
// joblog (a path
// in the campaign's folder, which joblog.txt then points to); the session
// of GNU parallel noted in the lock while it runs. Returns whether a stop
// signal ended the campaign.
bool run_jobs(const options& opt, const std::vector<run_request>& jobs, long per_machine,
              const std::string& machines, const std::string& joblog, folder_lock& lock);

// GNU parallel's arguments for the jobs of jobs.tsv: per_machine at once
// here, or on the machines the -j option (jobs, 0 when not given) or their
// lines say.
std::vector<std::string> parallel_arguments(long per_machine, long jobs,
                                            const std::string& machines, const std::string& joblog);
