// libFuzzer target over the whole translation: any bytes go to the reader;
// for every instance it accepts, the model is written in memory and must
// close with the size line, counting exactly the declared constraints. The
// reader's fast paths must agree with its byte-by-byte path, which reading
// with the names kept takes: the same instance, or the same error. Two
// threads writing the model in small pieces must give the same bytes, and
// two threads reading it from a file the same instance.

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "instance/instance.hpp"
#include "instance/numbering.hpp"
#include "translate/constraints.hpp"
#include "translate/opb_writer.hpp"

namespace {

// The same counts, weights and total demands.
bool same_instance(const instance& a, const instance& b) {
    return a.bin_count == b.bin_count && a.item_count == b.item_count &&
           weight_vector(a.capacity1) == weight_vector(b.capacity1) &&
           weight_vector(a.capacity2) == weight_vector(b.capacity2) &&
           weight_vector(a.demand1) == weight_vector(b.demand1) &&
           weight_vector(a.demand2) == weight_vector(b.demand2) &&
           a.demand1.total == b.demand1.total && a.demand2.total == b.demand2.total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    byte_source src;
    source_from_memory(src, data, size);
    instance inst;
    std::string error;
    const bool read = read_instance(src, inst, error);
    byte_source slow_src;
    source_from_memory(slow_src, data, size);
    instance slow;
    instance_names names;
    std::string slow_error;
    const bool slow_read = read_instance(slow_src, slow, slow_error, &names);
    if (read != slow_read || error != slow_error || slow_src.pos != src.pos ||
        slow_src.line != src.line)
        __builtin_trap();
    if (read && !same_instance(inst, slow)) __builtin_trap();
    // One input in four, by its length, is also read from a file by two
    // threads, with stretches read ahead of 1 to 64 bytes: the same again.
    if (size % 4 == 1) {
        const int fd = memfd_create("fuzz_translate", 0);
        if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) ||
            lseek(fd, 0, SEEK_SET) != 0)
            __builtin_trap();
        byte_source file_src;
        source_from_fd(file_src, fd);
        instance ahead;
        std::string ahead_error;
        std::int64_t stretches;
        const ahead_settings settings{1 + static_cast<std::int64_t>(size / 4 % 64),
                                      static_cast<std::int64_t>(size / 256 % 32), 0};
        const bool ahead_read = read_instance(file_src, ahead, ahead_error, settings, stretches);
        if (ahead_read != slow_read || ahead_error != slow_error ||
            offset_of(file_src, file_src.pos) != slow_src.pos - data ||
            file_src.line != slow_src.line)
            __builtin_trap();
        if (ahead_read && !same_instance(ahead, slow)) __builtin_trap();
        close(fd);
    }
    if (!read) {
        // A refusal is one line that names a line or a read failure.
        if (error.rfind("line ", 0) != 0 || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    const std::int64_t variables = variable_count(inst.bin_count, inst.item_count);
    const std::int64_t constraints = declared_constraint_count(inst.bin_count, inst.item_count);
    if (variables < 0 || constraints < 0) __builtin_trap(); // every entry was present

    std::string out;
    opb_writer w;
    open_writer(w, &out);
    model_memory memory;
    prepare_model(inst, memory, w);
    write_model(w, inst, memory, variables, constraints);
    if (!close_writer(w)) __builtin_trap();

    char line[max_size_line_chars];
    std::size_t length = format_size_line(line, variables, constraints);
    if (w.constraint_count != constraints || out.size() < 2 * length ||
        std::memcmp(out.data(), line, length) != 0 ||
        std::memcmp(out.data() + out.size() - length, line, length) != 0)
        __builtin_trap();

    // Two threads, in pieces of 1 to 8 cells, write the same bytes. Starting
    // threads costs more than reading a small input, so one input in four,
    // by its length, is written so, which leaves the readers most runs.
    if (size % 4 != 0) return 0;
    std::string pieces;
    opb_writer pw;
    open_writer(pw, &pieces);
    model_memory piece_memory;
    prepare_model(inst, piece_memory, 2, 1 + static_cast<std::int64_t>(size / 4 % 8));
    write_model(pw, inst, piece_memory, variables, constraints);
    if (!close_writer(pw) || pieces != out || pw.constraint_count != constraints) __builtin_trap();
    return 0;
}
