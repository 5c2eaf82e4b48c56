// The campaign on the machines of an sshloginfile: the machines checked
// before any run, GNU parallel's arguments for them, one ssh connection
// shared by everything sent to a machine, and the machines left as they
// were found however the campaign ends.
#pragma once

#include <string>
#include <vector>

// Reads and checks the sshloginfile; returns its full path, or "" with the
// reason (the line and what is wrong with it) in error.
std::string checked_login_file(const std::string& sshloginfile, std::string& error);

// Makes the campaign's scratch folder (under TMPDIR) and sees that every
// machine of the checked sshloginfile answers: those that do not are named
// on standard error and left out. Returns the file of the machines kept, in
// the scratch folder, as GNU parallel is to read them; "" with the reason in
// error when no machine answers.
std::string prepare_machines(const std::string& sshloginfile, std::string& error);

// GNU parallel's options to run the jobs on the machines of machines_file
// (from prepare_machines), then the words the job's command starts with:
// jobs runs at once on each machine, or each line's count when jobs is 0.
std::vector<std::string> remote_arguments(const std::string& machines_file, long jobs);

// How many runs go at once over all the machines: jobs on each, when given,
// else each line's count, or guess for a line with none.
long machine_slots(const std::string& machines_file, long jobs, long guess);

// Removes the campaign's work folder on every machine, closes the shared
// connections and removes the scratch folder. Called from the campaign's
// folder once GNU parallel has ended, however it ended.
void finish_machines(const std::string& machines_file);
