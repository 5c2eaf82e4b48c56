// pack2opb-decode: reads an instance and a pseudo-Boolean solver's answer to
// its model, checks the answer against the instance, and prints the packing
// by name, as text, JSON or an SVG drawing, with what the capacities alone
// say of the fewest bins possible. When the solver found no packing, first
// fit looks for one: a second opinion on a claim that there is none. It
// reads its inputs, proves the bounds, judges the answer into one verdict
// and writes the verdict out, each a step of decode().
//
// Exit status: 0 a valid packing was printed; 1 the solver is wrong: the
// answer violates the instance, or claims no solution where first fit found
// one; 2 usage errors, unreadable files, a malformed instance, a failed
// write (to standard output or standard error), no memory; 3 the solver
// reported no solution; 4 the answer is malformed, cut short, no solver's
// output, another instance's, or claims a solution without its values.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "decode/exit_status.hpp"
#include "decode/inputs.hpp"
#include "decode/judge.hpp"
#include "decode/output.hpp"
#include "decode/prove.hpp"
#include "decode/report.hpp"
#include "decode/svg.hpp"
#include "io/byte_sink.hpp"
#include "io/large_memory.hpp"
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
    "              messages, the text's loads, the JSON and the drawing (first and\n"
    "              second otherwise)\n"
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

int fail(streams& io, decode_exit status, const std::string& message) {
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

// Sets the report up to write each line on standard error and keep it for
// the document that the options ask for: for JSON the violations and the
// other lines apart, for a drawing all of them in order, for text none.
void keep_report(kept_report& kept, streams& io, const options& opt) {
    kept.rep.err = &io.err;
    if (opt.json) {
        kept.rep.kept = &kept.lines;
        kept.rep.noted = &kept.notes;
    } else if (opt.svg) {
        kept.rep.kept = kept.rep.noted = &kept.lines;
    }
}

int decode(streams& io, const options& opt) {
    // 1. The inputs: the instance, names kept, then the answer as it
    // streams past. Every line from here on goes to standard error as it is
    // found and, with --json or --svg, into the document.
    decode_input in;
    in.instance_path = opt.instance_path;
    in.answer_path = opt.answer_path;
    std::string error;
    if (!read_instance_input(in, opt.resources, error))
        return fail(io, decode_exit::usage_error, error);
    kept_report kept;
    keep_report(kept, io, opt);
    report_instance_warnings(in, kept.rep);
    if (!read_answer_input(in, error)) return fail(io, decode_exit::usage_error, error);
    report_answer_warnings(in, kept.rep);

    // 2. What the instance proves of the fewest bins, and first fit's
    // packing beside every outcome. From here on every outcome is one
    // document with --json or --svg, written once everything it says is
    // known.
    proof proved = prove_bounds(in, opt.bound_time, kept.rep);

    // 3. The verdict on the answer.
    const verdict v = judge(in, std::move(proved), kept.rep);

    // 4. The verdict written out: JSON as it is made, which takes no
    // memory; the text and the drawing made whole in memory before their
    // first byte goes out, so that running out of memory while they are
    // made leaves standard output empty, as with JSON.
    if (opt.json) {
        write_json(io.out, in, kept, v);
        return code(v.status);
    }
    std::string document;
    byte_sink held;
    open_sink(held, &document);
    if (opt.svg)
        draw_verdict(held, in, kept, v);
    else
        write_text(held, in, v);
    flush_sink(held);
    put_bytes(io.out, document.data(), document.size());
    return code(v.status);
}

int run(int argc, char** argv, streams& io) {
    options opt;
    request asked;
    std::string error;
    if (!parse_arguments(argc, argv, opt, asked, error))
        return fail(io, decode_exit::usage_error, error);
    if (asked == request::help) {
        put_string(io.out, help);
        return code(decode_exit::valid);
    }
    if (asked == request::version) {
        put_string(io.out, "pack2opb-decode " PACK2OPB_VERSION "\n");
        return code(decode_exit::valid);
    }
    return decode(io, opt);
}

} // namespace

int main(int argc, char** argv) {
    streams io;
    hold_closed_descriptors();
    // The pattern bound's LP takes and frees its arrays at every solve.
    keep_heap_top();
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
        status = code(decode_exit::usage_error);
    }
    if (!close_sink(io.out)) {
        put_string(io.err, "pack2opb-decode: write error: ");
        put_string(io.err, std::strerror(io.out.error));
        put_string(io.err, "\n");
        status = code(decode_exit::usage_error);
    }
    // A report that did not reach standard error was not given: the status
    // says so, though no message can.
    if (!close_sink(io.err)) status = code(decode_exit::usage_error);
    return status;
}
