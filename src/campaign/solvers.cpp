// The solvers a campaign knows by name, any other given as a command, and
// their command lines for a run.
#include "campaign/solvers.hpp"

#include "campaign/files.hpp"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The solvers known by name, as their documentation runs them with a limit.
const struct {
    const char* name;
    const char* command;
} known_solvers[] = {
    {"clasp", "clasp --time-limit={limit} {model}"},
    {"sat4j", "java -jar /usr/share/java/org.sat4j.pb.jar Default {limit} {model}"},
};

bool is_name_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// The words of a command line split at blanks, as far as telling its
// program goes: quotes are not read.
std::vector<std::string> words_of(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    for (char c : command) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

} // namespace

bool parse_solver(const std::string& given, solver& s, std::string& error) {
    const std::size_t equals = given.find('=');
    if (equals == std::string::npos) {
        for (const auto& k : known_solvers) {
            if (given == k.name) {
                s = {k.name, k.command};
                return true;
            }
        }
        error = "unknown solver '" + given + "': give clasp, sat4j or NAME=COMMAND";
        return false;
    }
    s.name = given.substr(0, equals);
    s.command = given.substr(equals + 1);
    if (s.name.empty()) {
        error = "solver '" + given + "' has no name before its '='";
        return false;
    }
    for (char c : s.name) {
        if (!is_name_byte(c)) {
            error = "solver name '" + s.name + "' may hold only letters, digits, '-', '_' and '.'";
            return false;
        }
    }
    if (s.name == "." || s.name == "..") {
        error = "solver name '" + s.name + "' names no folder";
        return false;
    }
    if (s.command.find("{model}") == std::string::npos) {
        error = "the command of solver '" + s.name + "' has no {model}: where does the model go?";
        return false;
    }
    for (char c : s.command) {
        if (c == '\n' || c == '\r' || c == '\t') {
            error = "the command of solver '" + s.name + "' holds a tab or a line end";
            return false;
        }
    }
    return true;
}

std::string missing_program(const solver& s) {
    const std::vector<std::string> words = words_of(s.command);
    if (words.empty() || words[0] == "{model}") return "solver '" + s.name + "' has no program";
    // A leading assignment, NAME=value, sets the program's environment.
    std::size_t k = 0;
    while (k + 1 < words.size() && words[k].find('=') != std::string::npos &&
           words[k].find('/') == std::string::npos)
        ++k;
    if (find_program(words[k]).empty())
        return "solver '" + s.name + "': " + words[k] + " is not installed (not found in PATH)";
    for (std::size_t j = k + 1; j + 1 < words.size(); ++j) {
        if (words[j] != "-jar") continue;
        struct stat st;
        if (stat(words[j + 1].c_str(), &st) != 0)
            return "solver '" + s.name + "': " + words[j + 1] + " is not installed";
    }
    return "";
}

bool program_word(const std::string& command, std::size_t& start, std::size_t& length) {
    std::size_t k = 0;
    for (;;) {
        k = command.find_first_not_of(" \t", k);
        if (k == std::string::npos) return false;
        const std::size_t end = std::min(command.find_first_of(" \t", k), command.size());
        const std::string word = command.substr(k, end - k);
        const bool assignment =
            word.find('=') != std::string::npos && word.find('/') == std::string::npos;
        if (!assignment || end == command.size()) {
            start = k;
            length = end - k;
            return word != "{model}";
        }
        k = end;
    }
}

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string command_for(const solver& s, const std::string& model, long limit) {
    std::string command;
    const std::string& t = s.command;
    for (std::size_t k = 0; k < t.size();) {
        if (t.compare(k, 7, "{model}") == 0) {
            command += shell_quoted(model);
            k += 7;
        } else if (t.compare(k, 7, "{limit}") == 0) {
            command += std::to_string(limit);
            k += 7;
        } else {
            command += t[k++];
        }
    }
    return command;
}
