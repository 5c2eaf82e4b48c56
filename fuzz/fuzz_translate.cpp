// libFuzzer target over the whole translation: any bytes go to the reader;
// for every instance it accepts, the model is written in memory and must
// close with the size line, counting exactly the declared constraints. The
// reader's fast paths must agree with its plain reading, byte by byte: from
// memory, with the names kept, from a file through a buffer of 1 to 200
// bytes (so that tokens and windows cross a refill), and from a file by two
// threads: the same instance, or the same error, and the same place after
// it. Two threads writing the model in small pieces must give the same
// bytes.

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

// Whether src, having read what plain read from data (or failed as it did),
// stopped where it did.
bool same_place(const byte_source& src, const byte_source& plain, const std::uint8_t* data) {
    return offset_of(src, src.pos) == plain.pos - data && src.line == plain.line;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    byte_source plain_src;
    source_from_memory(plain_src, data, size);
    instance plain;
    std::string plain_error;
    const bool plain_read =
        read_instance(plain_src, plain, plain_error, nullptr, instance_reading::plain);
    // Each other way of reading: the same instance, or the same error, and
    // the same place after it.
    auto check = [&](bool read, const instance& inst, const std::string& error,
                     const byte_source& src) {
        if (read != plain_read || error != plain_error || !same_place(src, plain_src, data))
            __builtin_trap();
        if (read && !same_instance(inst, plain)) __builtin_trap();
    };
    byte_source src;
    source_from_memory(src, data, size);
    instance inst;
    std::string error;
    const bool read = read_instance(src, inst, error);
    check(read, inst, error, src);
    {
        byte_source named_src;
        source_from_memory(named_src, data, size);
        instance named;
        instance_names names;
        std::string named_error;
        const bool named_read = read_instance(named_src, named, named_error, &names);
        check(named_read, named, named_error, named_src);
    }
    const int fd = memfd_create("fuzz_translate", 0);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) ||
        lseek(fd, 0, SEEK_SET) != 0)
        __builtin_trap();
    {
        byte_source chunked_src;
        source_from_fd(chunked_src, fd);
        chunked_src.buffer.resize(1 + size / 2 % 200);
        instance chunked;
        std::string chunked_error;
        const bool chunked_read = read_instance(chunked_src, chunked, chunked_error);
        check(chunked_read, chunked, chunked_error, chunked_src);
    }
    // One input in four, by its length, is also read from the file by two
    // threads, with stretches read ahead of 1 to 64 bytes.
    if (size % 4 == 1) {
        if (lseek(fd, 0, SEEK_SET) != 0) __builtin_trap();
        byte_source file_src;
        source_from_fd(file_src, fd);
        instance ahead;
        std::string ahead_error;
        std::int64_t stretches;
        const ahead_settings settings{1 + static_cast<std::int64_t>(size / 4 % 64),
                                      static_cast<std::int64_t>(size / 256 % 32), 0};
        const bool ahead_read =
            read_instance_ahead(file_src, ahead, ahead_error, settings, stretches);
        check(ahead_read, ahead, ahead_error, file_src);
    }
    close(fd);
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
    prepare_model_with(inst, piece_memory, 2, 1 + static_cast<std::int64_t>(size / 4 % 8));
    write_model(pw, inst, piece_memory, variables, constraints);
    if (!close_writer(pw) || pieces != out || pw.constraint_count != constraints) __builtin_trap();
    return 0;
}
