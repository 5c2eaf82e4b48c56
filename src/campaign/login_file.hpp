// The machines of an sshloginfile, read and checked as GNU parallel would
// take them, and written back as the lines GNU parallel is given.
#pragma once

#include <string>
#include <vector>

// One line of an sshloginfile: [@GROUPS/][COUNT/][SSH_COMMAND ]LOGIN.
struct login_entry {
    int line = 0;        // its line in the file, from 1
    std::string groups;  // "@g1+g2/" as written, or ""
    long count = 0;      // runs at once on the machine; 0: not given
    std::string command; // the ssh command with its options, or "" for the default
    std::string login;   // [USER@]HOST[:PORT], or ":" for this machine
};

// Reads the text of an sshloginfile: blank lines and lines starting with
// '#' are skipped. False, with the line and what is wrong with it in error,
// if a line is not a machine, a machine is listed twice, or there is none.
bool read_login_file(const std::string& text, std::vector<login_entry>& machines,
                     std::string& error);

// Whether the entry is this machine (":"), which GNU parallel runs without ssh.
bool is_here(const login_entry& m);

// The entry's line for GNU parallel, its ssh command given as ssh_command
// when the line has none; ssh_options follow the command's first word when
// that is an ssh ("" for none).
std::string login_line(const login_entry& m, const std::string& ssh_command,
                       const std::string& ssh_options);
