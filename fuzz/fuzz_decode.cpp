// libFuzzer target over the decoder's reading and checking: the input is an
// instance, a NUL byte, and a solver's answer. Whatever the bytes, reading
// and checking must end cleanly; an answer that passes must place every item
// in exactly one bin and use no fewer bins than the capacity bound; and a
// packing that first fit finds must pass the same checks.

#include <cstdint>
#include <cstring>
#include <string>

#include "answer.hpp"
#include "bound.hpp"
#include "first_fit.hpp"
#include "instance.hpp"
#include "packing.hpp"
#include "svg.hpp"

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

    // First fit's packing is valid, and within the bound.
    const capacity_bound bound = bins_lower_bound(inst);
    std::vector<std::int64_t> bin_of;
    std::vector<bool> used;
    if (first_fit(inst, bin_of, used)) {
        packing found;
        std::vector<std::string> found_violations;
        decode_packing(inst, names, packing_answer(inst, bin_of, used), found, found_violations);
        if (!found_violations.empty() || !bound.possible || found.bins_used < bound.bins)
            __builtin_trap();
    }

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
    if (!bound.possible || result.bins_used < bound.bins) __builtin_trap();
    if (svg_output(inst, names, result, "fuzz").rfind("<?xml", 0) != 0) __builtin_trap();
    return 0;
}
