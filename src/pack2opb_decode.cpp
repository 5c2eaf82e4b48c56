// pack2opb-decode: reads an instance and a pseudo-Boolean solver's answer to
// its model, checks the answer against the instance, and prints the packing
// by name, as text, JSON or an SVG drawing, with what the capacities alone
// say of the fewest bins possible. A claim that there is no solution gets a
// second opinion from first fit.
//
// Exit status: 0 a valid packing was printed; 1 the answer violates the
// instance or is malformed, or claims no solution where the decoder found
// one; 2 usage errors, unreadable files, a malformed instance; 3 the solver
// reported no solution.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "answer.hpp"
#include "bound.hpp"
#include "fd_wait.hpp"
#include "first_fit.hpp"
#include "instance.hpp"
#include "numbering.hpp"
#include "packing.hpp"
#include "svg.hpp"

namespace {

const char usage[] = "usage: pack2opb-decode [--json | --svg] INSTANCE [ANSWER]";

const char help[] =
    "usage: pack2opb-decode [--json | --svg] INSTANCE [ANSWER]\n"
    "\n"
    "Reads INSTANCE, the instance that pack2opb translated, and ANSWER, a solver's\n"
    "output for the model (standard input when absent or \"-\"); checks the answer\n"
    "against the instance and prints, for every bin used, its loads and items, and\n"
    "the capacity bound: the fewest bins that any packing can use. When the solver\n"
    "reports no solution, first fit looks for a packing all the same.\n"
    "\n"
    "  --json   print one JSON document instead of text\n"
    "  --svg    draw the packing as one SVG document instead of text\n"
    "  --help   print this help and exit\n"
    "\n"
    "Exit status: 0 a valid packing was printed; 1 the answer violates the\n"
    "instance or is malformed, or it reports no solution where first fit found\n"
    "one; 2 usage error, unreadable file or malformed instance; 3 the solver\n"
    "reported no solution.\n";

// These numbers are the process's exit status, so they have to agree with the help text above.
// usage_error also covers write errors and running out of memory, and valid is also what --help
// ends with.
enum exit_status { valid = 0, invalid_answer = 1, usage_error = 2, no_solution = 3 };

// Writes one line to standard error and hands status back, so that a caller can report and return
// in one statement. run also calls it for the message alone, ignoring the result, when more lines
// or a packing are to follow.
int fail(int status, const std::string& message) {
    std::string line = "pack2opb-decode: " + message + "\n";
    std::fputs(line.c_str(), stderr);
    return status;
}

struct options {
    bool json = false;
    bool svg = false;
    std::string instance_path;
    std::string answer_path = "-";
};

// false with a message for a usage error; help set for --help.
bool parse_arguments(int argc, char** argv, options& opt, bool& help_asked, std::string& error) {
    std::vector<std::string> operands;
    bool options_end = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        // After --, every argument is an operand, so that a file whose name starts with a dash can
        // be given: -- --json names a file called --json.
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (!options_end && arg == "--json") {
            opt.json = true;
        } else if (!options_end && arg == "--svg") {
            opt.svg = true;
        } else if (!options_end && arg == "--help") {
            help_asked = true;
            // Returns before the operands are checked, so --help works without an INSTANCE;
            // arguments after it are not looked at.
            return true;
        } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
            // A lone - has size 1 and does not get here: it is an operand that stands for standard
            // input.
            error = "unknown option '" + arg + "'; " + usage;
            return false;
        } else {
            operands.push_back(arg);
        }
    }
    if (opt.json && opt.svg) {
        error = std::string("--json and --svg cannot be given together; ") + usage;
        return false;
    }
    if (operands.empty()) {
        error = std::string("no INSTANCE given; ") + usage;
        return false;
    }
    if (operands.size() > 2) {
        error = "too many operands; " + std::string(usage);
        return false;
    }
    opt.instance_path = operands[0];
    if (operands.size() == 2) opt.answer_path = operands[1];
    return true;
}

// The descriptor for path, "-" being standard input; -1 with errno on failure.
int open_input(const std::string& path) {
    return path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY);
}

std::string display_name(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

nlohmann::ordered_json exact_number(__int128 v) {
    // Values in the int64 range become JSON numbers; 2^63, one above INT64_MAX, becomes the string
    // "9223372036854775808", which keeps every digit. A program that reads the loads has to accept
    // both forms.
    if (v >= INT64_MIN && v <= INT64_MAX) return static_cast<std::int64_t>(v);
    return int128_decimal(v); // beyond what a JSON reader takes as a number
}

bool listed(const bin_content& bin) {
    // A bin that is not marked used but holds items is still listed, so that its items do not
    // vanish from the output.
    return bin.used || !bin.items.empty();
}

// "2 of 3 bins used, the fewest possible: the capacity bound is 2", or
// "4 of 6 bins used; the capacity bound is 3".
std::string summary(const instance& inst, const packing& p, const capacity_bound& bound) {
    // Reaching the bound proves the packing optimal, since no packing uses fewer bins. Being above
    // it proves nothing, so the text then only states both numbers.
    return std::to_string(p.bins_used) + " of " + std::to_string(inst.bin_count) + " bins used" +
           (p.bins_used == bound.bins ? ", the fewest possible:" : ";") +
           " the capacity bound is " + std::to_string(bound.bins);
}

const char found_note[] = "found by pack2opb-decode; the solver reported no solution";

std::string text_output(const instance& inst, const instance_names& names, const packing& p,
                        const capacity_bound& bound, bool found_here) {
    struct row {
        std::string name, first, second, marker, items;
    };
    // The rows are built first, because padding needs the widest cell of each column. Spaces after
    // a name align names to the left, spaces before a load align loads to the right: in a column 5
    // wide, 3/10 gets one space in front.
    std::vector<row> rows;
    std::size_t widths[3] = {0, 0, 0};
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        // Bins and items are numbered from 1 but the vectors are indexed from 0, hence the - 1
        // here and below; bin_at takes the number itself.
        const bin_content& bin = p.bins[i - 1];
        if (!listed(bin)) continue;
        const bin_record capacity = bin_at(inst, i);
        row r{names.bins[i - 1],
              int128_decimal(bin.load1) + "/" + std::to_string(capacity.capacity1),
              int128_decimal(bin.load2) + "/" + std::to_string(capacity.capacity2),
              bin.used ? "" : "unused", ""};
        for (std::int64_t j : bin.items)
            r.items += (r.items.empty() ? "" : " ") + names.items[j - 1];
        widths[0] = std::max(widths[0], r.name.size());
        widths[1] = std::max(widths[1], r.first.size());
        widths[2] = std::max(widths[2], r.second.size());
        // The move may leave r's strings empty, so their sizes have to be taken before it.
        rows.push_back(std::move(r));
    }
    std::string out;
    for (const row& r : rows) {
        out += r.name + std::string(widths[0] - r.name.size(), ' ') + "  ";
        out += std::string(widths[1] - r.first.size(), ' ') + r.first + "  ";
        out += std::string(widths[2] - r.second.size(), ' ') + r.second;
        if (!r.marker.empty()) out += "  " + r.marker;
        if (!r.items.empty()) out += "  " + r.items;
        out += "\n";
    }
    out += summary(inst, p, bound) + "\n";
    if (found_here) out += std::string(found_note) + "\n";
    return out;
}

std::string json_output(const instance& inst, const instance_names& names,
                        const solver_answer& answer, const packing& p, const capacity_bound& bound,
                        bool found_here) {
    // ordered_json keeps keys in the order they are first set, so the order of these statements is
    // the order in the printed document.
    nlohmann::ordered_json doc;
    // An answer without a status gives null, so the key is present in every document; objective
    // below works the same way.
    doc["status"] =
        answer.status.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(answer.status);
    if (found_here) doc["found_by"] = "pack2opb-decode";
    doc["objective"] =
        answer.has_objective ? nlohmann::ordered_json(answer.objective) : nlohmann::ordered_json();
    doc["bins_used"] = p.bins_used;
    doc["bin_count"] = inst.bin_count;
    doc["lower_bound"] = bound.bins;
    doc["optimal_by_bound"] = p.bins_used == bound.bins;
    doc["bins"] = nlohmann::ordered_json::array();
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        const bin_content& bin = p.bins[i - 1];
        if (!listed(bin)) continue;
        // Made an array explicitly, so that a used bin without items prints [] and not null.
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (std::int64_t j : bin.items) items.push_back(names.items[j - 1]);
        // nlohmann turns a list whose elements are all pairs starting with a string into an
        // object, as here. The two loads and the two capacities are not such pairs and so become
        // arrays.
        doc["bins"].push_back(
            {{"name", names.bins[i - 1]},
             {"used", bin.used},
             {"loads", {exact_number(bin.load1), exact_number(bin.load2)}},
             {"capacities", {bin_at(inst, i).capacity1, bin_at(inst, i).capacity2}},
             {"items", items}});
    }
    // Names are arbitrary bytes: what is not UTF-8 becomes U+FFFD.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string output(const options& opt, const instance& inst, const instance_names& names,
                   const solver_answer& answer, const packing& p, const capacity_bound& bound,
                   bool found_here) {
    // parse_arguments refuses --json together with --svg, so the order of these two tests does not
    // matter.
    if (opt.json) return json_output(inst, names, answer, p, bound, found_here);
    if (opt.svg)
        return svg_output(inst, names, p,
                          summary(inst, p, bound) +
                              (found_here ? "; " + std::string(found_note) : ""));
    return text_output(inst, names, p, bound, found_here);
}

bool write_all(const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t wrote = write(STDOUT_FILENO, p, left);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            // When standard output is in non-blocking mode and full, the write is tried again
            // after waiting. If the wait itself fails, errno comes from wait_for, and
            // print_packing reports that.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(STDOUT_FILENO, POLLOUT))
                continue;
            return false;
        }
        p += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    // Some file systems report a failed write only at close, so its result counts too. Nothing can
    // be written to standard output after this.
    return close(STDOUT_FILENO) == 0;
}

// Prints the packing in the chosen format; status when that succeeds.
int print_packing(const options& opt, const instance& inst, const instance_names& names,
                  const solver_answer& answer, const packing& p, const capacity_bound& bound,
                  bool found_here, int status) {
    // A failed write replaces the status passed in, even invalid_answer, since the reader did not
    // get the whole packing.
    if (!write_all(output(opt, inst, names, answer, p, bound, found_here)))
        return fail(usage_error, std::string("write error: ") + std::strerror(errno));
    return status;
}

// Works in a fixed order: arguments, instance, answer, capacity bound, then a verdict chosen by
// the answer's status. Each stage returns at once when it fails, so the later ones can rely on its
// results.
int run(int argc, char** argv) {
    options opt;
    bool help_asked = false;
    std::string error;
    if (!parse_arguments(argc, argv, opt, help_asked, error)) return fail(usage_error, error);
    if (help_asked) {
        std::fputs(help, stdout);
        // fputs may only have filled stdio's buffer; fflush shows whether the help could be
        // written.
        return std::fflush(stdout) == 0 ? valid : usage_error;
    }

    // The instance, names kept.
    const std::string instance_name = display_name(opt.instance_path);
    int fd = open_input(opt.instance_path);
    if (fd < 0) return fail(usage_error, instance_name + ": " + std::strerror(errno));
    byte_source src;
    source_from_fd(src, fd);
    instance inst;
    instance_names names;
    bool read = read_instance(src, inst, error, &names);
    // Closed before read is tested, so that success and failure both release the descriptor.
    // Standard input was not opened here and stays open.
    if (fd != STDIN_FILENO) close(fd);
    if (!read) return fail(usage_error, instance_name + ": " + error);
    // A negative variable_count marks an instance that is too large; it is refused before the
    // answer is read.
    if (variable_count(inst.bin_count, inst.item_count) < 0)
        return fail(usage_error, instance_name + ": the instance is too large");

    // The answer.
    const std::string answer_name = display_name(opt.answer_path);
    // A single - operand ends here too, because answer_path is - by default.
    if (opt.answer_path == "-" && opt.instance_path == "-")
        return fail(usage_error, "INSTANCE and ANSWER cannot both be standard input");
    fd = open_input(opt.answer_path);
    if (fd < 0) return fail(usage_error, answer_name + ": " + std::strerror(errno));
    source_from_fd(src, fd);
    solver_answer answer;
    read = read_answer(src, answer, error);
    if (fd != STDIN_FILENO) close(fd);
    // read_error separates input that could not be read, exit status 2, from an answer that was
    // read but is malformed, exit status 1.
    if (!read)
        return fail(src.read_error != 0 ? usage_error : invalid_answer, answer_name + ": " + error);

    const capacity_bound bound = bins_lower_bound(inst);
    if (answer.status == "UNSATISFIABLE") {
        // A second opinion: first fit, checked as a solver's packing would be.
        std::vector<std::int64_t> bin_of;
        std::vector<bool> used;
        packing found;
        std::vector<std::string> violations;
        // The search is skipped when the capacities already rule out a packing. What first_fit
        // finds goes through decode_packing like a solver's answer, and only a packing without
        // violations is held against the solver.
        if (bound.possible && first_fit(inst, bin_of, used)) {
            const solver_answer own = packing_answer(inst, bin_of, used);
            decode_packing(inst, names, own, found, violations);
            if (violations.empty()) {
                // The message goes to standard error and the packing to standard output. The exit
                // status is 1 although the packing is valid, because the solver's claim was wrong.
                fail(invalid_answer, "the solver reported no solution, but a packing with " +
                                         std::to_string(found.bins_used) + " bins exists");
                return print_packing(opt, inst, names, answer, found, bound, true, invalid_answer);
            }
        }
        fail(no_solution, "the solver reported no solution (s UNSATISFIABLE)");
        // First fit is a heuristic, so its failure does not prove that there is no packing; the
        // message therefore says only that none was found. A proof is given below, where the
        // capacities fall short.
        if (bound.possible) return fail(no_solution, "no packing found by first fit either");
        // short_resource counts from 1 and the arrays from 0: a value of 2 gives r = 1, which
        // reads the second total and prints "second".
        const int r = bound.short_resource - 1;
        return fail(no_solution, std::string("confirmed: the ") + (r == 0 ? "first" : "second") +
                                     " capacities of all bins add up to " +
                                     int128_decimal(bound.all_capacity[r]) +
                                     ", less than the total " + (r == 0 ? "first" : "second") +
                                     " demand " + int128_decimal(bound.total[r]));
    }
    // These statuses claim nothing about the instance, so unlike UNSATISFIABLE they start no
    // search for a packing.
    if (answer.status == "UNKNOWN" || answer.status == "UNSUPPORTED")
        return fail(no_solution, "the solver reported no solution (s " + answer.status + ")");
    // An empty status is let through: an answer that gives values but no status is still checked
    // against the instance.
    if (!answer.status.empty() && answer.status != "OPTIMUM FOUND" &&
        answer.status != "SATISFIABLE")
        return fail(invalid_answer, answer_name + ": unknown status 's " + answer.status + "'");
    if (!answer.has_values) return fail(no_solution, "the answer holds no solution (no 'v' line)");

    packing result;
    std::vector<std::string> violations;
    decode_packing(inst, names, answer, result, violations);
    if (!violations.empty()) {
        // Every violation gets a line of its own, so that one run shows them all; no packing is
        // printed then.
        for (const std::string& v : violations) fail(invalid_answer, v);
        return invalid_answer;
    }
    return print_packing(opt, inst, names, answer, result, bound, false, valid);
}

} // namespace

int main(int argc, char** argv) {
    try {
        // Memory can run out at many points in run, so it is caught once here. Uncaught, the
        // exception would abort the process instead of ending it with a documented exit status.
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(usage_error, "out of memory");
    }
}
