// What the campaign's record says of the machine and of the programs: the
// host, its CPU, cores, memory and kernel, the date, and the version line
// a program gives.
#pragma once

#include <string>
#include <vector>

struct machine_facts {
    std::string host;
    std::string cpu;       // the model name, "" when the system does not say
    long cores = 0;        // online
    long usable_cores = 0; // those this process may run on
    long memory_mib = 0;
    std::string kernel; // system, release, version and machine, as uname(1) -a gives them
};

machine_facts this_machine();

// The time now, UTC, as 2026-12-18T05:32:16Z.
std::string utc_now();

// What the program writes on standard output when run with the arguments
// in argv (argv[0] found in PATH), standard input empty, in out; false
// when it cannot run, exits other than 0, or takes over timeout_ms (it is
// killed then, with all of its process group).
bool program_output(const std::vector<std::string>& argv, int timeout_ms, std::string& out);

// The first line the program writes on standard output when run with the
// arguments in argv (argv[0] found in PATH), standard input empty; "" when
// it cannot run, exits other than 0, or takes over 2 s.
std::string version_line(const std::vector<std::string>& argv);

// The solver's version as far as this machine tells: a command that runs a
// jar, the jar's file name once its links are followed (Debian's carry
// the version); else its program's --version line.
std::string solver_version(const std::string& command);
