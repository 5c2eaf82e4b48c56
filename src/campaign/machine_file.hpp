// A run's machine file, runs/SOLVER/INSTANCE/machine: the facts of the
// machine the run ran on, a line per fact in the record's form ("key", a
// tab, the value), written just before the record so that it comes back
// with the run's folder from any machine. And the machines of a
// campaign's complete runs, gathered from those files.
#pragma once

#include <string>
#include <vector>

#include "campaign/machine_facts.hpp"
#include "campaign/record.hpp"

// A machine that ran runs of the campaign, and how many of its complete runs.
struct machine_runs {
    machine_facts machine;
    long runs = 0;
};

std::string machine_file_text(const machine_facts& m);

// The facts in text; false when it is not a machine file, or not whole.
bool parse_machine_file(const std::string& text, machine_facts& m);

// The machines that ran the complete runs of the records, from the
// machine file in each run's folder under the working folder, one entry
// per host, sorted by host. A run without a machine file (one an earlier
// version made) counts for the host its record gives, whose facts then
// come from the host's other runs, or stay unknown ("" and 0).
std::vector<machine_runs> machines_of(const std::vector<run_record>& records);
