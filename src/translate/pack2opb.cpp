// pack2opb: reads a two-resource bin-packing instance on standard input and
// writes its pseudo-Boolean optimisation model in OPB text on standard output.

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "instance/instance.hpp"
#include "instance/numbering.hpp"
#include "translate/constraints.hpp"
#include "translate/opb_writer.hpp"

namespace {

int fail(const std::string& message) {
    std::string line = "pack2opb: " + message + "\n";
    std::fputs(line.c_str(), stderr);
    return 1;
}

std::string too_large(const instance& inst, const char* what) {
    return "the instance is too large: " + std::to_string(inst.bin_count) + " bins and " +
           std::to_string(inst.item_count) + " items need more than 9223372036854775807 " + what;
}

int run() {
    // 1. The whole instance is read before anything is written.
    byte_source in;
    source_from_fd(in, STDIN_FILENO);
    instance inst;
    std::string error;
    if (!read_instance(in, inst, error)) return fail(error);

    // 2. The model's size follows from the counts alone.
    const std::int64_t variables = variable_count(inst.bin_count, inst.item_count);
    if (variables < 0) return fail(too_large(inst, "variables"));
    const std::int64_t constraints = declared_constraint_count(inst.bin_count, inst.item_count);
    if (constraints < 0) return fail(too_large(inst, "constraints"));

    // 3. All the memory that writing takes, before anything is written: when
    // there is not enough, nothing is.
    opb_writer w;
    open_writer(w, STDOUT_FILENO);
    model_memory memory;
    prepare_model(inst, memory, w);

    // 4. The size line on standard error, before any output.
    char size_line[max_size_line_chars];
    std::size_t length = format_size_line(size_line, variables, constraints);
    std::fwrite(size_line, 1, length, stderr);
    std::fflush(stderr);

    // 5. The model, streamed; every write and the final close are checked.
    write_model(w, inst, memory, variables, constraints);
    if (!close_writer(w)) return fail(std::string("write error: ") + std::strerror(w.out.error));
    return 0;
}

} // namespace

int main() {
    try {
        return run();
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}
