// The machines of an sshloginfile, read and checked as GNU parallel would
// take them, and written back as the lines GNU parallel is given.

#include "campaign/login_file.hpp"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// The most runs at once a line may ask for: what GNU parallel's -j takes.
constexpr long most_runs_at_once = INT_MAX;

const char blanks[] = " \t";

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A count of runs at once, as in "4/HOST": digits, above 0.
bool count_of(const std::string& text, long& count) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    count = std::strtol(text.c_str(), nullptr, 10);
    return count > 0 && count <= most_runs_at_once;
}

// Whether a host name (or address) is one GNU parallel reads as a host.
bool host_name(const std::string& host) {
    if (host.empty()) return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_' &&
            c != ':' && c != '[' && c != ']' && c != '%')
            return false;
    return true;
}

// What is wrong with [USER@]HOST[:PORT], or "".
std::string login_fault(const std::string& login) {
    if (login.empty()) return "no machine after the count";
    if (login == ":") return "";
    const std::size_t at = login.rfind('@');
    if (at == 0) return "no user before the '@'";
    const std::string host = at == std::string::npos ? login : login.substr(at + 1);
    if (host.empty()) return "no machine after the '@'";
    if (!host_name(host)) return "'" + host + "' is not a machine's name or address";
    return "";
}

// Parses one line that is not blank nor a comment; false with what is
// wrong with it in why.
bool parse_line(const std::string& text, login_entry& m, std::string& why) {
    std::string rest = text;
    if (rest == "-" || rest == "..") {
        why = "'" + rest + "' reads the machines from elsewhere: list them here";
        return false;
    }
    if (rest.find(',') != std::string::npos) {
        why = "a comma: one machine a line";
        return false;
    }
    if (rest[0] == '@') {
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos || slash == 1 || slash > rest.find_first_of(blanks)) {
            why = "a host group with no machine after it, as in @GROUP/HOST";
            return false;
        }
        m.groups = rest.substr(0, slash + 1);
        rest = rest.substr(slash + 1);
    }
    // Digits and a '/' start a count. A first word with a '/' in it is
    // otherwise the path of an ssh command, if a machine follows it.
    const std::size_t word_end = rest.find_first_of(blanks);
    const std::size_t slash = rest.find('/');
    if (slash == 0 && word_end == std::string::npos) {
        why = "an empty count or host before the '/'";
        return false;
    }
    const bool digits =
        slash != std::string::npos && slash > 0 && rest.find_first_not_of("0123456789") == slash;
    if (slash != std::string::npos && slash > 0 && slash < word_end &&
        (digits || word_end == std::string::npos)) {
        if (!count_of(rest.substr(0, slash), m.count)) {
            why = "the count '" + rest.substr(0, slash) +
                  "' before the '/' is not a whole number above 0";
            return false;
        }
        rest = trimmed(rest.substr(slash + 1));
    }
    const std::size_t last_blank = rest.find_last_of(blanks);
    if (last_blank != std::string::npos) {
        m.command = trimmed(rest.substr(0, last_blank));
        rest = rest.substr(last_blank + 1);
        if (m.command[0] == '-') {
            why = "options with no ssh command before them, as in ssh -p 2222 HOST";
            return false;
        }
    }
    m.login = rest;
    why = login_fault(m.login);
    if (why.empty() && m.login == ":" && !m.command.empty()) why = "an ssh command for ':'";
    return why.empty();
}

std::string first_word(const std::string& command) {
    return command.substr(0, command.find_first_of(blanks));
}

bool is_ssh(const std::string& program) {
    const std::size_t slash = program.rfind('/');
    return (slash == std::string::npos ? program : program.substr(slash + 1)) == "ssh";
}

} // namespace

bool read_login_file(const std::string& text, std::vector<login_entry>& machines,
                     std::string& error) {
    machines.clear();
    std::size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        login_entry m;
        m.line = number;
        std::string why;
        if (!parse_line(line, m, why)) {
            error = "line " + std::to_string(number) + ", '" + line + "': " + why;
            return false;
        }
        for (const login_entry& other : machines) {
            if (other.login == m.login && other.command == m.command) {
                error = "line " + std::to_string(number) + ", '" + line + "': " + m.login +
                        " is on line " + std::to_string(other.line) + " already";
                return false;
            }
        }
        machines.push_back(m);
    }
    if (machines.empty()) {
        error = "no machine in it, only blank lines and comments";
        return false;
    }
    return true;
}

bool is_here(const login_entry& m) {
    return m.login == ":";
}

std::string login_line(const login_entry& m, const std::string& ssh_command,
                       const std::string& ssh_options) {
    std::string line = m.groups + (m.count > 0 ? std::to_string(m.count) + "/" : "");
    if (is_here(m)) return line + ":";
    const std::string command = m.command.empty() ? ssh_command : m.command;
    const std::string program = first_word(command);
    line += program;
    if (is_ssh(program) && !ssh_options.empty()) line += " " + ssh_options;
    return line + command.substr(program.size()) + " " + m.login;
}
