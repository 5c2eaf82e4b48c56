// The decoder's two inputs read from their files: the instance, with its
// names and what follows its last item, and the solver's answer as it
// streams past, with the warnings each gives reported as they are found.
#pragma once

#include <cstdint>
#include <string>

#include "decode/answer.hpp"
#include "decode/report.hpp"
#include "instance/instance.hpp"

// Text after the last item of the instance, which nothing reads: the line
// it starts on, 0 when there is none, and its first bytes, up to what a
// message shows, with "..." after them when the line goes on.
struct instance_tail {
    std::int64_t line = 0;
    std::string text;
};

struct decode_input {
    std::string instance_path, answer_path; // the operands as given, "-" for standard input
    std::string instance_name, answer_name; // as messages show them
    instance inst;
    instance_names names;
    instance_tail tail;
    std::int64_t variables = 0; // the model's
    solver_answer answer;
    bool answer_read = false; // the answer's form reads; otherwise answer_error says why
    std::string answer_error;
};

// Reads the instance at in.instance_path ("-" for standard input), its
// names kept, the resources named by resources[0] and [1] unless they are
// empty. False with "INSTANCE: why" in error where it cannot be opened or
// read, is malformed, or is too large for a model.
bool read_instance_input(decode_input& in, const std::string resources[2], std::string& error);

// Reports what the instance's reader let pass: text after the last item,
// tokens that start where a number ends.
void report_instance_warnings(const decode_input& in, report& rep);

// Reads the answer at in.answer_path. False with "ANSWER: why" in error
// where it cannot be opened or a read fails; an answer whose form does not
// read is kept, with answer_read false, for the verdict.
bool read_answer_input(decode_input& in, std::string& error);

// Reports what the answer's reader let pass: lines of no known kind, more
// than one solution listed.
void report_answer_warnings(const decode_input& in, report& rep);
