// pack2opb-decode: reads an instance and a pseudo-Boolean solver's answer to
// its model, checks the answer against the instance, and prints the packing
// by name.
//
// Exit status: 0 a valid packing was printed; 1 the answer violates the
// instance or is malformed; 2 usage errors, unreadable files, a malformed
// instance; 3 the solver reported no solution.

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
#include "fd_wait.hpp"
#include "instance.hpp"
#include "numbering.hpp"
#include "packing.hpp"

namespace {

const char usage[] = "usage: pack2opb-decode [--json] INSTANCE [ANSWER]";

const char help[] =
    "usage: pack2opb-decode [--json] INSTANCE [ANSWER]\n"
    "\n"
    "Reads INSTANCE, the instance that pack2opb translated, and ANSWER, a solver's\n"
    "output for the model (standard input when absent or \"-\"); checks the answer\n"
    "against the instance and prints, for every bin used, its loads and items.\n"
    "\n"
    "  --json   print one JSON document instead of text\n"
    "  --help   print this help and exit\n"
    "\n"
    "Exit status: 0 a valid packing was printed; 1 the answer violates the\n"
    "instance or is malformed; 2 usage error, unreadable file or malformed\n"
    "instance; 3 the solver reported no solution.\n";

enum exit_status { valid = 0, invalid_answer = 1, usage_error = 2, no_solution = 3 };

int fail(int status, const std::string& message) {
    std::string line = "pack2opb-decode: " + message + "\n";
    std::fputs(line.c_str(), stderr);
    return status;
}

struct options {
    bool json = false;
    std::string instance_path;
    std::string answer_path = "-";
};

// false with a message for a usage error; help set for --help.
bool parse_arguments(int argc, char** argv, options& opt, bool& help_asked, std::string& error) {
    std::vector<std::string> operands;
    bool options_end = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (!options_end && arg == "--json") {
            opt.json = true;
        } else if (!options_end && arg == "--help") {
            help_asked = true;
            return true;
        } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + arg + "'; " + usage;
            return false;
        } else {
            operands.push_back(arg);
        }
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
    if (v >= INT64_MIN && v <= INT64_MAX) return static_cast<std::int64_t>(v);
    return int128_decimal(v); // beyond what a JSON reader takes as a number
}

bool listed(const bin_content& bin) {
    return bin.used || !bin.items.empty();
}

std::string text_output(const instance& inst, const instance_names& names, const packing& p) {
    struct row {
        std::string name, first, second, marker, items;
    };
    std::vector<row> rows;
    std::size_t widths[3] = {0, 0, 0};
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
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
    out += std::to_string(p.bins_used) + " of " + std::to_string(inst.bin_count) + " bins used\n";
    return out;
}

std::string json_output(const instance& inst, const instance_names& names,
                        const solver_answer& answer, const packing& p) {
    nlohmann::ordered_json doc;
    doc["status"] =
        answer.status.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(answer.status);
    doc["objective"] =
        answer.has_objective ? nlohmann::ordered_json(answer.objective) : nlohmann::ordered_json();
    doc["bins_used"] = p.bins_used;
    doc["bin_count"] = inst.bin_count;
    doc["bins"] = nlohmann::ordered_json::array();
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        const bin_content& bin = p.bins[i - 1];
        if (!listed(bin)) continue;
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (std::int64_t j : bin.items) items.push_back(names.items[j - 1]);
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

bool write_all(const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t wrote = write(STDOUT_FILENO, p, left);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(STDOUT_FILENO, POLLOUT))
                continue;
            return false;
        }
        p += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    return close(STDOUT_FILENO) == 0;
}

int run(int argc, char** argv) {
    options opt;
    bool help_asked = false;
    std::string error;
    if (!parse_arguments(argc, argv, opt, help_asked, error)) return fail(usage_error, error);
    if (help_asked) {
        std::fputs(help, stdout);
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
    if (fd != STDIN_FILENO) close(fd);
    if (!read) return fail(usage_error, instance_name + ": " + error);
    if (variable_count(inst.bin_count, inst.item_count) < 0)
        return fail(usage_error, instance_name + ": the instance is too large");

    // The answer.
    const std::string answer_name = display_name(opt.answer_path);
    if (opt.answer_path == "-" && opt.instance_path == "-")
        return fail(usage_error, "INSTANCE and ANSWER cannot both be standard input");
    fd = open_input(opt.answer_path);
    if (fd < 0) return fail(usage_error, answer_name + ": " + std::strerror(errno));
    source_from_fd(src, fd);
    solver_answer answer;
    read = read_answer(src, answer, error);
    if (fd != STDIN_FILENO) close(fd);
    if (!read)
        return fail(src.read_error != 0 ? usage_error : invalid_answer, answer_name + ": " + error);

    if (answer.status == "UNSATISFIABLE" || answer.status == "UNKNOWN" ||
        answer.status == "UNSUPPORTED")
        return fail(no_solution, "the solver reported no solution (s " + answer.status + ")");
    if (!answer.status.empty() && answer.status != "OPTIMUM FOUND" &&
        answer.status != "SATISFIABLE")
        return fail(invalid_answer, answer_name + ": unknown status 's " + answer.status + "'");
    if (!answer.has_values) return fail(no_solution, "the answer holds no solution (no 'v' line)");

    packing result;
    std::vector<std::string> violations;
    decode_packing(inst, names, answer, result, violations);
    if (!violations.empty()) {
        for (const std::string& v : violations) fail(invalid_answer, v);
        return invalid_answer;
    }
    const std::string out =
        opt.json ? json_output(inst, names, answer, result) : text_output(inst, names, result);
    if (!write_all(out))
        return fail(usage_error, std::string("write error: ") + std::strerror(errno));
    return valid;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(usage_error, "out of memory");
    }
}
