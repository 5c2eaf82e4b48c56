// Runs a program with given standard input and captures what it writes.
#pragma once

#include <string>
#include <vector>

struct run_result {
    int exit_status; // -1 when the program was killed by a signal
    int signal;      // the signal that ended it, 0 if none
    std::string out;
    std::string err; // empty when merged into out
};

// stdin_data goes to the program's standard input from a file. With
// merge_stderr, standard error and standard output share one file, so the
// order of their bytes is kept.
run_result run_program(const std::string& path, const std::vector<std::string>& args,
                       const std::string& stdin_data, bool merge_stderr = false);

// Runs a shell command line; its standard output is returned, and its exit
// status stored in *status.
std::string run_shell(const std::string& command, int* status);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);
