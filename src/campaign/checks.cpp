// The checks made before any run: the instances' names and files, and the
// solvers' programs made absolute.
#include "campaign/checks.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "campaign/files.hpp"
#include "campaign/machine_facts.hpp"
#include "campaign/remote.hpp"

namespace {

// Whether text is whole UTF-8: no stray continuation byte, no sequence cut
// short, no overlong form, surrogate or code point past U+10FFFF.
bool is_utf8(const std::string& text) {
    // The smallest code point of a sequence of 1 to 4 bytes.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The step is at the loop's end: k moves by a whole sequence, so each pass starts on what must
    // be a lead byte.
    for (std::size_t k = 0; k < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        // The lead byte's high bits give the length; 0 marks a byte that cannot lead, a
        // continuation byte (0x80 to 0xBF) or 0xF8 and above.
        const std::size_t n = c < 0x80             ? 1
                              : (c & 0xE0) == 0xC0 ? 2
                              : (c & 0xF0) == 0xE0 ? 3
                              : (c & 0xF8) == 0xF0 ? 4
                                                   : 0;
        // The length test also keeps text[k + j] below within the text.
        if (n == 0 || k + n > text.size()) return false;
        // The mask keeps the lead byte's payload bits: 0x1F for n = 2, 0x0F for 3, 0x07 for 4.
        // Bytes C3 A9 give 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        unsigned long point = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t j = 1; j < n; ++j) {
            const unsigned char d = static_cast<unsigned char>(text[k + j]);
            if ((d & 0xC0) != 0x80) return false;
            point = point << 6 | (d & 0x3F);
        }
        // C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach, so it is refused as
        // overlong.
        if (point < least[n] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        k += n;
    }
    return true;
}

bool has_control(const std::string& text) {
    // Without the cast, a platform with signed char would see the bytes of any non-ASCII letter as
    // negative, and so as control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The folder of the program being run, to find the other two beside it.
std::string own_folder(const char* argv0) {
    char path[PATH_MAX];
#ifdef __linux__
    // readlink writes no terminating zero, so one byte of the buffer is kept for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = '\0';
        const std::string p = path;
        return p.substr(0, p.find_last_of('/'));
    }
#endif
    std::string p = find_program(argv0);
    if (p.empty()) return ".";
    // When realpath fails, the path stays as it was found.
    if (realpath(p.c_str(), path)) p = path;
    return p.substr(0, p.find_last_of('/'));
}

// The solvers' programs: made absolute, and without an sshloginfile, here.
bool check_solvers(options& opt, std::string& error) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
        error = std::string("cannot tell the current folder: ") + std::strerror(errno);
        return false;
    }
    // By reference, since absolute_program rewrites the command in opt itself.
    for (solver& s : opt.solvers) {
        if (!absolute_program(s, cwd, error)) return false;
        // With an sshloginfile only this presence test is skipped: a relative path with a slash
        // has already been looked up on this machine by absolute_program.
        if (!opt.sshloginfile.empty()) continue;
        error = missing_program(s);
        if (!error.empty()) return false;
    }
    return true;
}

} // namespace

// The tests of base come first and cover the extension too; the test for an empty name must
// precede front() and back(), which need a character.
std::string name_refusal(const std::string& base, const std::string& name) {
    if (has_control(base)) return "its name holds a control character";
    if (!is_utf8(base)) return "its name holds bytes that are not UTF-8";
    if (name.empty() || name == "." || name == "..")
        return "its name without the extension, '" + name + "', names no folder";
    if (name.front() == ' ' || name.back() == ' ')
        return "its name begins or ends with a blank, which GNU parallel trims";
    if (name.find(',') != std::string::npos)
        return "its name holds a comma, which parts a solver's arguments and runs.csv's fields";
    // Only the first character counts: "-a" is refused, "a-b" passes.
    if (name.find_first_of("=+-@") == 0)
        return std::string("its name begins with '") + name[0] +
               "', which a spreadsheet reads as a formula";
    return "";
}

bool check_instances(const std::vector<std::string>& paths, std::vector<instance_entry>& out,
                     std::string& error) {
    for (const std::string& path : paths) {
        if (!is_file(path) || access(path.c_str(), R_OK) != 0) {
            error = "instance " + path + ": " +
                    (access(path.c_str(), F_OK) != 0 ? "no such file" : "not a readable file");
            return false;
        }
        instance_entry e{path, base_name(path), stem(path)};
        const std::string refusal = name_refusal(e.base, e.name);
        if (!refusal.empty()) {
            error = "instance " + path + ": " + refusal + ": rename it";
            return false;
        }
        // Names are compared, not paths, so the same file given twice is refused too.
        for (const instance_entry& f : out) {
            if (f.name == e.name) {
                error = "instances " + f.path + " and " + path + " have the same name, " + e.name +
                        ": rename one";
                return false;
            }
        }
        out.push_back(e);
    }
    return true;
}

bool absolute_program(solver& s, const std::string& cwd, std::string& error) {
    std::size_t start = 0, length = 0;
    if (!program_word(s.command, start, length)) return true; // missing_program tells
    const std::string word = s.command.substr(start, length);
    // A bare word such as "clasp" is left for the search of PATH.
    if (word.find('/') == std::string::npos || word[0] == '/') return true;
    // From /home/u, "./bin/s" becomes /home/u/./bin/s and then /home/u/bin/s; a "../" stays in the
    // path.
    std::string path = cwd + "/" + word;
    while (path.find("/./") != std::string::npos) path.erase(path.find("/./"), 2);
    // A folder can pass X_OK as well, hence is_file.
    if (!is_file(path) || access(path.c_str(), X_OK) != 0) {
        error = "solver '" + s.name + "': " + word + " is no program in " + cwd;
        return false;
    }
    // Only the program's word is replaced, so the arguments after it stay as given.
    s.command.replace(start, length, path);
    return true;
}

bool check_before_any_run(options& opt, const char* argv0, std::vector<instance_entry>& instances,
                          std::string& sshloginfile, std::string& tools, std::string& error) {
    if (!check_instances(opt.instances, instances, error)) return false;
    // One run for each pair of instance and solver: 3 instances and 2 solvers make 6 runs, so
    // --task 7 is refused.
    const long runs = static_cast<long>(instances.size() * opt.solvers.size());
    if (opt.task > runs) {
        error =
            "--task " + std::to_string(opt.task) + " is past the last run, " + std::to_string(runs);
        return false;
    }
    // Here sshloginfile and tools are left as the caller passed them.
    if (opt.count) return true; // the count needs no more
    // rfind from position 0 matches only at the start of the line, so it is a prefix test.
    if (opt.task == 0 && version_line({"parallel", "--version"}).rfind("GNU parallel", 0) != 0) {
        error = "GNU parallel is not installed (apt-get install parallel): it runs the campaign";
        return false;
    }
    if (!opt.sshloginfile.empty()) {
        sshloginfile = checked_login_file(opt.sshloginfile, error);
        if (sshloginfile.empty()) return false;
    }
    if (!check_solvers(opt, error)) return false;
    tools = own_folder(argv0);
    for (const char* program : {"pack2opb", "pack2opb-decode"}) {
        if (access((tools + "/" + program).c_str(), X_OK) != 0) {
            error = std::string(program) + " is not beside pack2opb-campaign, in " + tools;
            return false;
        }
    }
    return true;
}
