// What the campaign checks before any run: that each instance's name can be
// carried exactly through GNU parallel, the shell, the solvers' command
// lines and runs.csv, and that each solver's program is where its command
// says, its path made absolute.
#pragma once

#include <string>
#include <vector>

#include "campaign/options.hpp"

// An instance of the campaign: the file given, its name in the folder
// (instances/BASE) and its name in the results (the base without its
// extension).
struct instance_entry {
    std::string path, base, name;
};

// Why the instance's file name cannot name its runs, or "" when it can:
// its name (the base without its extension) is empty, "." or "..", begins
// or ends with a blank, holds a comma, a control character or bytes that
// are not UTF-8, or begins with a character a spreadsheet reads as a
// formula; the base holds a control character or bytes not UTF-8.
std::string name_refusal(const std::string& base, const std::string& name);

// The instances of the command line, each a readable file with a name of
// its own that name_refusal accepts; false with the message in error.
bool check_instances(const std::vector<std::string>& paths, std::vector<instance_entry>& out,
                     std::string& error);

// The solver's command with its program's path made absolute from folder
// cwd, when it holds a "/" but does not begin with one; false with the
// reason in error when no file is there.
bool absolute_program(solver& s, const std::string& cwd, std::string& error);

// Everything checked before any run, in order: the instances, --task
// within the runs, GNU parallel installed (but for a task), the
// sshloginfile readable (its absolute path in sshloginfile), the solvers'
// programs made absolute and, without an sshloginfile, installed; the other
// two programs beside this one, in the folder stored in tools. False with
// the message in error.
bool check_before_any_run(options& opt, const char* argv0, std::vector<instance_entry>& instances,
                          std::string& sshloginfile, std::string& tools, std::string& error);
