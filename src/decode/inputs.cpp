// The decoder's two inputs read from their files, with the warnings each
// gives.
#include "decode/inputs.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "instance/numbering.hpp"
#include "io/byte_source.hpp"
#include "io/shown_bytes.hpp"

namespace {

// The descriptor for path, "-" being standard input; -1 with errno on failure.
int open_input(const std::string& path) {
    return path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY);
}

// An operand as messages show it: bytes that could steer a terminal as \xHH.
std::string display_name(const std::string& path) {
    return path == "-" ? "standard input" : shown_name(path);
}

// The operand opened, its name as messages show it in name; -1 where it
// cannot be, with the message in error.
int open_named(const std::string& path, std::string& name, std::string& error) {
    name = display_name(path);
    const int fd = open_input(path);
    if (fd < 0) error = name + ": " + std::strerror(errno);
    return fd;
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

// "skipped 3 lines of no known kind, the first on line 2: '...'".
std::string skipped_note(const solver_answer& a) {
    std::string text = quoted_excerpt(a.first_skipped_text);
    if (a.first_skipped_cut) text.insert(text.size() - 1, "...");
    return "skipped " + std::to_string(a.skipped_lines) +
           (a.skipped_lines == 1 ? " line of no known kind, on line "
                                 : " lines of no known kind, the first on line ") +
           std::to_string(a.first_skipped_line) + ": " + text;
}

} // namespace

bool read_instance_input(decode_input& in, const std::string resources[2], std::string& error) {
    const int fd = open_named(in.instance_path, in.instance_name, error);
    if (fd < 0) return false;
    byte_source src;
    source_from_fd(src, fd);
    if (!resources[0].empty()) {
        in.names.resources[0] = resources[0];
        in.names.resources[1] = resources[1];
        in.names.resources_named = true;
    }
    const bool read = read_instance(src, in.inst, error, &in.names);
    if (read) in.tail = text_after_instance(src);
    if (fd != STDIN_FILENO) close(fd);
    if (!read) {
        error = in.instance_name + ": " + error;
        return false;
    }
    in.variables = variable_count(in.inst.bin_count, in.inst.item_count);
    if (in.variables < 0) {
        error = in.instance_name + ": the instance is too large";
        return false;
    }
    return true;
}

void report_instance_warnings(const decode_input& in, report& rep) {
    if (in.tail.line != 0)
        report_note(rep, in.instance_name + ": " + tail_warning(in.inst, in.tail));
    const instance_names& names = in.names;
    if (names.glued_count > 0)
        report_note(rep, in.instance_name + ": " + names.first_glued +
                             (names.glued_count == 1
                                  ? ""
                                  : " (and " + std::to_string(names.glued_count - 1) +
                                        " more tokens that start where a number ends)"));
}

bool read_answer_input(decode_input& in, std::string& error) {
    const int fd = open_named(in.answer_path, in.answer_name, error);
    if (fd < 0) return false;
    byte_source src;
    source_from_fd(src, fd);
    in.answer_read = read_answer(src, in.variables, in.answer, in.answer_error);
    if (fd != STDIN_FILENO) close(fd);
    if (!in.answer_read && src.read_error != 0) {
        error = in.answer_name + ": " + in.answer_error;
        return false;
    }
    return true;
}

void report_answer_warnings(const decode_input& in, report& rep) {
    const solver_answer& answer = in.answer;
    if (answer.skipped_lines > 0) report_note(rep, in.answer_name + ": " + skipped_note(answer));
    if (answer.solutions > 1)
        report_note(rep, in.answer_name + ": " + std::to_string(answer.solutions) +
                             " solutions listed; the last, from line " +
                             std::to_string(answer.values_line) + ", is read");
}
