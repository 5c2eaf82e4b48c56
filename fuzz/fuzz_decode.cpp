// libFuzzer target over the decoder's reading and checking: the input is an
// instance, a NUL byte, and a solver's answer. Whatever the bytes, reading
// and checking must end cleanly, and an answer that passes must place every
// item in exactly one bin.

#include <cstdint>
#include <cstring>
#include <string>

#include "answer.hpp"
#include "instance.hpp"
#include "packing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (split == nullptr) return 0;
    byte_source src;
    source_from_memory(src, data, static_cast<std::size_t>(split - data));
    instance inst;
    instance_names names;
    std::string error;
    if (!read_instance(src, inst, error, &names)) return 0;
    // Keep the model's numbering small enough to check quickly.
    if (inst.bin_count * (inst.item_count + 1) > 100000) return 0;

    source_from_memory(src, split + 1, size - static_cast<std::size_t>(split - data) - 1);
    solver_answer answer;
    if (!read_answer(src, answer, error)) return 0;
    packing result;
    std::vector<std::string> violations;
    decode_packing(inst, names, answer, result, violations);
    if (!violations.empty()) return 0;
    std::int64_t placed = 0;
    for (const bin_content& bin : result.bins)
        placed += static_cast<std::int64_t>(bin.items.size());
    if (placed != inst.item_count) __builtin_trap();
    return 0;
}
