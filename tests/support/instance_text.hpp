// An instance written out in a test, read as the program reads its input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "instance.hpp"

inline instance read_text(const std::string& text) {
    byte_source src;
    source_from_memory(src, text.data(), text.size());
    instance inst;
    std::string error;
    EXPECT_TRUE(read_instance(src, inst, error)) << error;
    return inst;
}
