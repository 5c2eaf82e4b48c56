// pack2opb-decode: reads an instance and a pseudo-Boolean solver's answer to
// its model, checks the answer against the instance, and prints the packing
// by name, as text, JSON or an SVG drawing, with what the capacities alone
// say of the fewest bins possible. When the solver found no packing, first
// fit looks for one: a second opinion on a claim that there is none.
//
// Exit status: 0 a valid packing was printed; 1 the solver is wrong: the
// answer violates the instance, or claims no solution where first fit found
// one; 2 usage errors, unreadable files, a malformed instance, a failed
// write (to standard output or standard error), no memory; 3 the solver
// reported no solution; 4 the answer is malformed, cut short, no solver's
// output, another instance's, or claims a solution without its values.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "bound/bound.hpp"
#include "bound/pattern_bound.hpp"
#include "decode/answer.hpp"
#include "decode/first_fit.hpp"
#include "decode/output.hpp"
#include "decode/packing.hpp"
#include "decode/report.hpp"
#include "decode/svg.hpp"
#include "decode/text_forms.hpp"
#include "instance/instance.hpp"
#include "instance/numbering.hpp"
#include "io/byte_sink.hpp"
#include "io/shown_bytes.hpp"

namespace {

const char usage[] = "usage: pack2opb-decode [--json | --svg] [--bound-time SECONDS] [--resources "
                     "NAME,NAME] INSTANCE [ANSWER]";

const char help[] =
    "usage: pack2opb-decode [--json | --svg] [--bound-time SECONDS] [--resources NAME,NAME]\n"
    "                       INSTANCE [ANSWER]\n"
    "\n"
    "Reads INSTANCE, the instance that pack2opb translated, and ANSWER, a solver's\n"
    "output for the model (standard input when absent or \"-\"); checks the answer\n"
    "against the instance and prints, for every bin used, its loads and items, and\n"
    "a lower bound on the bins that any packing uses. When the solver gave no\n"
    "values, or reports that no packing exists, first fit looks for one. Lines of\n"
    "no known kind in ANSWER, such as a solver's messages on standard error merged\n"
    "into it, are skipped.\n"
    "\n"
    "  --json      print one JSON document instead of text, whatever the outcome\n"
    "  --svg       draw the packing as one SVG document instead of text\n"
    "  --bound-time SECONDS\n"
    "              the most time for the pattern bound (default 2; 0: none)\n"
    "  --resources NAME,NAME\n"
    "              the names of the two resources, such as cores,memory, in the\n"
    "              messages, the JSON and the drawing (first and second otherwise)\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  a valid packing was printed\n"
    "  1  the solver is wrong: the answer violates the instance, it reports no\n"
    "     solution where first fit finds one, or it claims an optimum that first fit\n"
    "     beats\n"
    "  2  usage error, unreadable file, malformed instance, write error or out of\n"
    "     memory\n"
    "  3  the solver reported no solution, or gave no values\n"
    "  4  the answer is malformed, cut short, no solver's output, another\n"
    "     instance's, or a claim of a solution without its values: the harness's\n"
    "     fault, not the solver's\n"
    "\n"
    "See pack2opb-decode(1) for the checks, the bound and the JSON document.\n";

enum class exit_status {
    valid = 0,
    solver_wrong = 1,
    usage_error = 2,
    no_solution = 3,
    malformed_answer = 4
};

int code(exit_status s) {
    return static_cast<int>(s);
}

struct options {
    bool json = false;
    bool svg = false;
    std::string resources[2]; // empty when not named
    double bound_time = 2;    // seconds for the pattern bound, 0 for none
    std::string instance_path;
    std::string answer_path = "-";
};

// The run's two output streams; what goes to standard error is written
// through the report.
struct streams {
    byte_sink out;
    byte_sink err;
};

// A line on standard error.
void say(streams& io, const std::string& message) {
    put_string(io.err, "pack2opb-decode: " + message + "\n");
}

int fail(streams& io, exit_status status, const std::string& message) {
    say(io, message);
    return code(status);
}

enum class request { decode, help, version };

// Whether arg is the option name, given as "NAME VALUE" (the value the next
// argument, which k moves on to) or "NAME=VALUE"; missing when it is the
// last argument and has no value.
bool option_value(const std::string& arg, const std::string& name, int argc, char** argv, int& k,
                  std::string& value, bool& missing) {
    if (arg.compare(0, name.size(), name) != 0) return false;
    if (arg.size() > name.size()) {
        if (arg[name.size()] != '=') return false;
        value = arg.substr(name.size() + 1);
        return true;
    }
    missing = k + 1 == argc;
    if (!missing) value = argv[++k];
    return true;
}

// The two names of --resources, NAME,NAME; false with the reason in error.
bool parse_resources(const std::string& value, std::string names[2], std::string& error) {
    const std::size_t comma = value.find(',');
    names[0] = value.substr(0, comma);
    names[1] = comma == std::string::npos ? "" : value.substr(comma + 1);
    bool fit = comma != std::string::npos && !names[0].empty() && !names[1].empty() &&
               names[1].find(',') == std::string::npos;
    for (const std::string& name : {names[0], names[1]}) {
        fit = fit && name.size() <= 32;
        for (char c : name) fit = fit && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    }
    if (!fit) {
        error = "--resources needs two names with a comma between them, each at most 32 bytes "
                "and no control byte, such as cores,memory; found " +
                quoted_name(value);
        return false;
    }
    return true;
}

// false with a message for a usage error.
bool parse_arguments(int argc, char** argv, options& opt, request& asked, std::string& error) {
    std::vector<std::string> operands;
    bool options_end = false;
    asked = request::decode;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        std::string value;
        bool missing = false;
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (!options_end && arg == "--json") {
            opt.json = true;
        } else if (!options_end && arg == "--svg") {
            opt.svg = true;
        } else if (!options_end &&
                   option_value(arg, "--bound-time", argc, argv, k, value, missing)) {
            if (missing) {
                error = std::string("--bound-time needs a number of seconds; ") + usage;
                return false;
            }
            char* end = nullptr;
            const double seconds = value.empty() ? -1 : std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(seconds >= 0 && seconds <= 86400) ||
                !(value[0] >= '0' && value[0] <= '9')) {
                error = "--bound-time needs a number of seconds from 0 to 86400, such as 2 or 0.5; "
                        "found " +
                        quoted_name(value);
                return false;
            }
            opt.bound_time = seconds;
        } else if (!options_end &&
                   option_value(arg, "--resources", argc, argv, k, value, missing)) {
            if (missing) {
                error = std::string("--resources needs two names, such as cores,memory; ") + usage;
                return false;
            }
            if (!parse_resources(value, opt.resources, error)) return false;
        } else if (!options_end && (arg == "--help" || arg == "-h")) {
            asked = request::help;
            return true;
        } else if (!options_end && arg == "--version") {
            asked = request::version;
            return true;
        } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + quoted_name(arg) + "; " + usage;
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
    if (opt.instance_path == "-" && opt.answer_path == "-") {
        error = "INSTANCE and ANSWER cannot both be standard input";
        return false;
    }
    return true;
}

// The descriptor for path, "-" being standard input; -1 with errno on failure.
int open_input(const std::string& path) {
    return path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY);
}

// An operand as messages show it: bytes that could steer a terminal as \xHH.
std::string display_name(const std::string& path) {
    return path == "-" ? "standard input" : shown_name(path);
}

// A descriptor among 0 to 2 that the process was started without would be
// taken by the next file opened, which would then be read or written in its
// place. Each such one is held by /dev/null opened the other way, so that
// using it fails as using a closed descriptor does.
void hold_closed_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) close(held); // a lower one is held already
    }
}

const char refuted_note[] = "found by pack2opb-decode; the solver reported no solution";
const char refuted_optimum_note[] =
    "found by pack2opb-decode; the solver claimed an optimum with more bins";
const char answered_note[] = "found by pack2opb-decode; the solver found no packing";

std::string bins_text(std::int64_t k) {
    return std::to_string(k) + (k == 1 ? " bin" : " bins");
}

// First fit's packing, checked as a solver's would be; false when it finds
// none or none that passes.
bool packing_by_first_fit(const instance& inst, const instance_names& names, packing& p) {
    if (!best_first_fit(inst, p)) return false;
    report silent;
    if (check_packing(inst, names, p, silent) != 0) return false;
    list_contents(inst, p);
    return true;
}

// How a run ends: its exit status, its outcome's word, and whether a packing
// is printed, with the note that goes with it.
struct ending {
    exit_status status;
    const char* outcome;
    bool printed;
    bool found_here; // the packing is first fit's
    std::string note;
    std::string first_fit_note; // where first fit beats the solver's packing
};

// First fit's packing, found once for every outcome: whether it found one,
// and the packing.
struct first_fit_result {
    bool found;
    packing p;
};

// "s UNSATISFIABLE": first fit's second opinion.
ending claim_of_no_solution(const packing_bound& bound, const instance_names& names,
                            const first_fit_result& fitted, packing& p, report& rep) {
    if (fitted.found) {
        p = fitted.p;
        report_line(rep, "the solver reported no solution, but a packing with " +
                             bins_text(p.bins_used) + " exists");
        return {exit_status::solver_wrong, "refuted", true, true, refuted_note, ""};
    }
    report_note(rep, "the solver reported no solution (s UNSATISFIABLE)");
    if (bound.possible)
        report_note(rep, "no packing found by first fit either");
    else
        report_note(rep, "confirmed: " + no_packing_reason(bound, names));
    return {exit_status::no_solution, "no_solution", false, false, "", ""};
}

// The answer gives no values: first fit answers if it can.
ending nothing_found(const solver_answer& answer, const first_fit_result& fitted, packing& p,
                     report& rep) {
    if (fitted.found) {
        p = fitted.p;
        report_note(rep, "the solver found no packing; first fit finds one with " +
                             bins_text(p.bins_used));
        return {exit_status::no_solution, "no_solution", true, true, answered_note, ""};
    }
    if (answer.status == "UNKNOWN" || answer.status == "UNSUPPORTED")
        report_note(rep, "the solver reported no solution (s " + answer.status + ")");
    else
        report_note(rep, "the answer holds no solution (no 'v' line)");
    return {exit_status::no_solution, "no_solution", false, false, "", ""};
}

// "the answer NAMED but the model of INSTANCE has V (n bins, m items): is
// it the answer for another instance?"
std::string another_instance_line(const instance& inst, const std::string& instance_name,
                                  std::int64_t variables, const std::string& named) {
    return "the answer " + named + " but the model of " + instance_name + " has " +
           std::to_string(variables) + " (" + bins_text(inst.bin_count) + ", " +
           std::to_string(inst.item_count) + (inst.item_count == 1 ? " item" : " items") +
           "): is it the answer for another instance?";
}

// What an answer names above the model's variables, which makes it another
// instance's; "" when it names nothing above them (x0 is below).
std::string named_above(const solver_answer& answer) {
    if (answer.beyond_64_bits) return "names variables beyond x9223372036854775807";
    if (answer.highest_out_of_range > 0)
        return "names variables up to x" + std::to_string(answer.highest_out_of_range);
    return "";
}

// The same line for an answer that names nothing above the model's but
// leaves items in no bin and names none as high as the model's last, as one
// for a smaller instance does; "" otherwise.
std::string another_instance_hint(const instance& inst, const std::string& instance_name,
                                  std::int64_t variables, const solver_answer& answer,
                                  const report& rep, std::int64_t highest_given) {
    if (count_of(rep, violation_kind::in_no_bin) == 0 || highest_given >= variables) return "";
    if (highest_given > 0)
        return another_instance_line(inst, instance_name, variables,
                                     "names variables up to x" + std::to_string(highest_given));
    if (answer.range_fault_count == 0)
        return another_instance_line(inst, instance_name, variables, "names no variable");
    return "";
}

// Whether the answer shows the harness's fault rather than the solver's, for
// an answer whose form reads: one that holds no solver output at all
// (nothing of kind "s", "v" or "o": empty, a shell's message, the model
// itself); one whose status claims a solution that no "v" line gives (its
// values turned off); one with no status line whose values stop before the
// model's last variable and leave items in no bin (cut short at a line's
// end). The message, or "" for none.
std::string harness_fault(const instance& inst, const instance_names& names,
                          const solver_answer& answer) {
    const bool claims = answer.status == "OPTIMUM FOUND" || answer.status == "SATISFIABLE";
    if (claims && !answer.has_values)
        return "line " + std::to_string(answer.status_line) + ": 's " + answer.status +
               "' claims a solution, but no 'v' line gives its values: were they turned off?";
    if (answer.status_line == 0 && !answer.has_values && !answer.has_objective) {
        if (answer.skipped_lines == 0)
            return "the answer holds no solver output: no line of kind s, o or v";
        std::string first = quoted_excerpt(answer.first_skipped_text);
        if (answer.first_skipped_cut) first.insert(first.size() - 1, "...");
        if (answer.first_skipped_line == 1 &&
            answer.first_skipped_text.rfind("* #variable=", 0) == 0)
            return "the answer is a model, not a solver's answer: its line 1 is " + first;
        return "the answer holds no solver output, no line of kind s, o or v: its line " +
               std::to_string(answer.first_skipped_line) + " is " + first;
    }
    if (answer.status_line != 0 || !answer.has_values || answer.range_fault_count > 0) return "";
    const std::int64_t variables = variable_count(inst.bin_count, inst.item_count);
    if (highest_given(answer.values) >= variables) return ""; // no decode needed to tell
    packing p;
    report silent;
    std::int64_t highest = 0;
    decode_packing(inst, names, answer, "", p, silent, highest);
    if (count_of(silent, violation_kind::in_no_bin) == 0) return "";
    const std::string given = highest == 0 ? "gives no variable a value"
                                           : "gives values only up to x" + std::to_string(highest) +
                                                 " of the model's " + std::to_string(variables);
    return "the answer has no status line and " + given +
           ", leaving items in no bin: it may have been cut short";
}

// The text after the last item, which the instance reader leaves unread:
// its line and its first bytes, up to the line's end or what a message
// shows, with "..." after them when the line goes on.
instance_tail text_after_instance(byte_source& src) {
    instance_tail tail;
    if (peek_byte(src) < 0) return tail;
    tail.line = src.line;
    for (int c = peek_byte(src); c >= 0 && c != '\n' && tail.text.size() <= max_shown_token_bytes;
         c = peek_byte(src)) {
        tail.text += static_cast<char>(c);
        skip_byte(src);
    }
    const int next = peek_byte(src);
    if (tail.text.size() > max_shown_token_bytes) {
        tail.text.replace(max_shown_token_bytes, std::string::npos, "...");
    } else if (!tail.text.empty() && tail.text.back() == '\r' && (next < 0 || next == '\n')) {
        tail.text.pop_back(); // the carriage return that ends the line
    }
    return tail;
}

// "line 5: text after the last item, 'item3 3 9': is the item count (2) right?"
std::string tail_warning(const instance& inst, const instance_tail& tail) {
    return "line " + std::to_string(tail.line) + ": text after the last item, " +
           quoted_excerpt(tail.text) + ": is the item count (" + std::to_string(inst.item_count) +
           ") right?";
}

// "item 'big' (32, 300) fits in no bin" for the first few such items, then
// how many more.
void report_unfit(const instance& inst, const instance_names& names, const packing_bound& bound,
                  report& rep) {
    const std::int64_t count = static_cast<std::int64_t>(bound.unfit.size());
    for (std::int64_t k = 0; k < std::min(count, listed_per_kind); ++k) {
        const std::int64_t j = bound.unfit[static_cast<std::size_t>(k)];
        const item_record d = item_at(inst, j);
        report_note(rep, "item " + quoted_name(names.items[j - 1]) + " (" +
                             std::to_string(d.demand1) + ", " + std::to_string(d.demand2) +
                             ") fits in no bin");
    }
    if (count > listed_per_kind)
        report_note(rep, "... and " + std::to_string(count - listed_per_kind) +
                             " more items that fit in no bin");
}

// "skipped 3 lines of no known kind, the first on line 2: '...'".
std::string skipped_note(const solver_answer& a) {
    std::string text = quoted_excerpt(a.first_skipped_text);
    if (a.first_skipped_cut) text.insert(text.size() - 1, "...");
    return "skipped " + std::to_string(a.skipped_lines) +
           (a.skipped_lines == 1 ? " line of no known kind, on line "
                                 : " lines of no known kind, the first on line ") +
           std::to_string(a.first_skipped_line) + ": " + text;
}

int decode(streams& io, const options& opt) {
    // The instance, names kept.
    std::string error;
    const std::string instance_name = display_name(opt.instance_path);
    int fd = open_input(opt.instance_path);
    if (fd < 0)
        return fail(io, exit_status::usage_error, instance_name + ": " + std::strerror(errno));
    byte_source src;
    source_from_fd(src, fd);
    instance inst;
    instance_names names;
    if (!opt.resources[0].empty()) {
        names.resources[0] = opt.resources[0];
        names.resources[1] = opt.resources[1];
        names.resources_named = true;
    }
    bool read = read_instance(src, inst, error, &names);
    const instance_tail tail = read ? text_after_instance(src) : instance_tail{};
    if (fd != STDIN_FILENO) close(fd);
    if (!read) return fail(io, exit_status::usage_error, instance_name + ": " + error);
    const std::int64_t variables = variable_count(inst.bin_count, inst.item_count);
    if (variables < 0)
        return fail(io, exit_status::usage_error, instance_name + ": the instance is too large");

    // Every line from here on goes to standard error as it is found and,
    // with --json, into the document's violations or notes; a drawing shows
    // them all, in order.
    std::vector<std::string> lines, notes;
    report rep;
    rep.err = &io.err;
    if (opt.json) {
        rep.kept = &lines;
        rep.noted = &notes;
    } else if (opt.svg) {
        rep.kept = rep.noted = &lines;
    }
    if (tail.line != 0) report_note(rep, instance_name + ": " + tail_warning(inst, tail));
    if (names.glued_count > 0)
        report_note(rep, instance_name + ": " + names.first_glued +
                             (names.glued_count == 1
                                  ? ""
                                  : " (and " + std::to_string(names.glued_count - 1) +
                                        " more tokens that start where a number ends)"));

    // The answer, as it streams past.
    const std::string answer_name = display_name(opt.answer_path);
    fd = open_input(opt.answer_path);
    if (fd < 0)
        return fail(io, exit_status::usage_error, answer_name + ": " + std::strerror(errno));
    source_from_fd(src, fd);
    solver_answer answer;
    read = read_answer(src, variables, answer, error);
    if (fd != STDIN_FILENO) close(fd);
    if (!read && src.read_error != 0)
        return fail(io, exit_status::usage_error, answer_name + ": " + error);

    // From here on every outcome is one document with --json or --svg,
    // written once everything it says is known.
    if (answer.skipped_lines > 0) report_note(rep, answer_name + ": " + skipped_note(answer));
    if (answer.solutions > 1)
        report_note(rep, answer_name + ": " + std::to_string(answer.solutions) +
                             " solutions listed; the last, from line " +
                             std::to_string(answer.values_line) + ", is read");
    packing_bound bound = bins_lower_bound(inst);
    report_unfit(inst, names, bound, rep);
    // First fit's packing, beside every outcome: the solver's may use more.
    first_fit_result fitted;
    fitted.found = bound.possible && packing_by_first_fit(inst, names, fitted.p);
    // The pattern bound, where it can matter: no packing known, first
    // fit's or the solver's, meets the other bounds. The one of fewer bins
    // goes with it, so that it can count the bins of each kind.
    bool can_matter =
        opt.bound_time > 0 && bound.possible && (!fitted.found || fitted.p.bins_used > bound.bins);
    std::vector<std::int64_t> known;
    if (can_matter && fitted.found) known = fitted.p.bin_of;
    if (can_matter && read && answer.has_values && answer.status != "UNSATISFIABLE") {
        packing solvers;
        report silent;
        std::int64_t highest = 0;
        if (decode_packing(inst, names, answer, answer_name, solvers, silent, highest) == 0) {
            if (solvers.bins_used <= bound.bins) can_matter = false;
            if (!fitted.found || solvers.bins_used < fitted.p.bins_used) known.swap(solvers.bin_of);
        }
    }
    bound_certificate certificate;
    bool certified = false;
    if (can_matter && pattern_bound(inst, known, bound.bins, opt.bound_time, certificate)) {
        bound.by_kind[kind_index(bound_kind::patterns)] = certificate.bins;
        if (certificate.bins > bound.bins) {
            certified = true;
            bound.bins = certificate.bins;
            bound.decided_by = bound_kind::patterns;
            if (bound.bins > inst.bin_count) {
                bound.possible = false;
                bound.too_few_bins = true;
            }
        }
    }
    packing p;
    ending end{exit_status::valid, "valid", false, false, "", ""};
    std::string malformed, hint;
    const std::string fault = read ? harness_fault(inst, names, answer) : error;
    if (!fault.empty()) {
        malformed = answer_name + ": " + fault;
        say(io, malformed);
        end = {exit_status::malformed_answer, "malformed", false, false, "", ""};
    } else if (answer.status == "UNSATISFIABLE") {
        end = claim_of_no_solution(bound, names, fitted, p, rep);
    } else if (!answer.has_values) {
        end = nothing_found(answer, fitted, p, rep);
    } else if (const std::string above = named_above(answer); !above.empty()) {
        // Another instance's answer: its cause first and alone, then how
        // many literals are out of range, instead of the violations.
        hint = another_instance_line(inst, instance_name, variables, above);
        malformed = hint;
        say(io, hint);
        count_violation(rep, violation_kind::out_of_range, answer.range_fault_count);
        const range_fault& first = answer.range_faults[0];
        report_note(rep, answer_name + ": " + std::to_string(answer.range_fault_count) +
                             (answer.range_fault_count == 1 ? " literal is" : " literals are") +
                             " out of range 1 to " + std::to_string(variables) +
                             ", the first on line " + std::to_string(first.line) + ": x" +
                             first.variable);
        end = {exit_status::malformed_answer, "malformed", false, false, "", ""};
    } else {
        std::int64_t highest_given = 0;
        const bool passes =
            decode_packing(inst, names, answer, answer_name, p, rep, highest_given) == 0;
        hint = another_instance_hint(inst, instance_name, variables, answer, rep, highest_given);
        if (!hint.empty()) say(io, hint);
        if (passes) {
            list_contents(inst, p);
            end = {exit_status::valid, "valid", true, false, "", ""};
            // Values the solver gave without claiming them a solution.
            if (answer.status_line == 0)
                end.note = "the answer has no status line: the solver did not claim this packing";
            else if (answer.status != "SATISFIABLE" && answer.status != "OPTIMUM FOUND")
                end.note = "the solver did not claim this packing (s " + answer.status + ")";
            if (fitted.found && fitted.p.bins_used < p.bins_used) {
                if (answer.status == "OPTIMUM FOUND") {
                    report_line(rep, "the solver claims its " + bins_text(p.bins_used) +
                                         " are the fewest possible (s OPTIMUM FOUND), but first "
                                         "fit finds a packing with " +
                                         bins_text(fitted.p.bins_used));
                    p = fitted.p;
                    end = {exit_status::solver_wrong, "refuted", true, true,
                           refuted_optimum_note,      ""};
                } else {
                    end.first_fit_note = "first fit finds a packing with " +
                                         bins_text(fitted.p.bins_used) +
                                         ", fewer than the solver's " + std::to_string(p.bins_used);
                }
            }
        } else {
            end = {exit_status::solver_wrong, "violations", false, false, "", ""};
        }
    }

    if (opt.json) {
        if (!end.note.empty()) notes.push_back(end.note);
        if (!end.first_fit_note.empty()) notes.push_back(end.first_fit_note);
        json_summary s{end.outcome,
                       &opt.instance_path,
                       &opt.answer_path,
                       &answer,
                       &bound,
                       malformed.empty() ? nullptr : &malformed,
                       &lines,
                       &notes,
                       &rep,
                       &tail,
                       hint.empty() ? nullptr : &hint,
                       end.printed ? &p : nullptr,
                       end.found_here,
                       fitted.found ? fitted.p.bins_used : -1,
                       certified ? &certificate : nullptr};
        write_json(io.out, inst, names, s);
        return code(end.status);
    }
    // The text and the drawing are made whole in memory before their first
    // byte goes out, so that running out of memory while they are made
    // leaves standard output empty, as with JSON.
    std::string document;
    byte_sink held;
    open_sink(held, &document);
    const std::string summary =
        end.printed ? packing_summary(inst, names, p, bound, end.found_here ? nullptr : &answer)
                    : "";
    if (opt.svg) {
        if (end.printed) {
            write_svg(held, inst, names, p,
                      summary + (end.note.empty() ? "" : "; " + end.note) +
                          (end.first_fit_note.empty() ? "" : "; " + end.first_fit_note),
                      lines);
        } else {
            std::vector<std::string> heading = {no_packing_heading(answer, malformed.empty()),
                                                bound_summary(bound, names)};
            if (!malformed.empty()) heading.push_back(malformed);
            if (!hint.empty()) heading.push_back(hint);
            write_svg_notice(held, heading, lines);
        }
    } else if (end.printed) {
        write_text(held, inst, names, p, summary,
                   end.note + (end.note.empty() || end.first_fit_note.empty() ? "" : "\n") +
                       end.first_fit_note);
    } else {
        put_string(held, bound_summary(bound, names) + "\n");
    }
    flush_sink(held);
    put_bytes(io.out, document.data(), document.size());
    return code(end.status);
}

int run(int argc, char** argv, streams& io) {
    options opt;
    request asked;
    std::string error;
    if (!parse_arguments(argc, argv, opt, asked, error))
        return fail(io, exit_status::usage_error, error);
    if (asked == request::help) {
        put_string(io.out, help);
        return code(exit_status::valid);
    }
    if (asked == request::version) {
        put_string(io.out, "pack2opb-decode " PACK2OPB_VERSION "\n");
        return code(exit_status::valid);
    }
    return decode(io, opt);
}

} // namespace

int main(int argc, char** argv) {
    streams io;
    hold_closed_descriptors();
    // A sink whose buffer cannot be had writes straight to its descriptor.
    io.out.fd = STDOUT_FILENO;
    io.err.fd = STDERR_FILENO;
    int status;
    try {
        open_sink(io.err, STDERR_FILENO);
        open_sink(io.out, STDOUT_FILENO);
        status = run(argc, argv, io);
    } catch (const std::bad_alloc&) {
        // What is left of a document cut short is not written; the message
        // takes no memory.
        io.out.used = 0;
        put_string(io.err, "pack2opb-decode: out of memory\n");
        status = code(exit_status::usage_error);
    }
    if (!close_sink(io.out)) {
        put_string(io.err, "pack2opb-decode: write error: ");
        put_string(io.err, std::strerror(io.out.error));
        put_string(io.err, "\n");
        status = code(exit_status::usage_error);
    }
    // A report that did not reach standard error was not given: the status
    // says so, though no message can.
    if (!close_sink(io.err)) status = code(exit_status::usage_error);
    return status;
}
