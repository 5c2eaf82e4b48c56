// An instance written out in a test, read as the program reads its input.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "instance/instance.hpp"

inline instance read_text(const std::string& text) {
    byte_source src;
    source_from_memory(src, text.data(), text.size());
    instance inst;
    std::string error;
    EXPECT_TRUE(read_instance(src, inst, error)) << error;
    return inst;
}

// What a reading gave, for two readings to be compared: the counts, every
// weight and each list's total, or the error; then the line and the offset
// where the reading stopped.
inline std::string reading_outcome(bool read, const instance& inst, const std::string& error,
                                   const byte_source& src) {
    std::string out;
    if (!read) {
        out = "error " + error;
    } else {
        out = std::to_string(inst.bin_count) + " " + std::to_string(inst.item_count);
        for (const weight_list* list :
             {&inst.capacity1, &inst.capacity2, &inst.demand1, &inst.demand2}) {
            out += " |";
            for (std::int64_t v : weight_vector(*list)) out += " " + std::to_string(v);
            out += " total " + std::to_string(static_cast<std::int64_t>(list->total));
        }
    }
    return out + " at line " + std::to_string(src.line) + ", byte " +
           std::to_string(offset_of(src, src.pos));
}
