// The lines that explain an outcome. Each goes to standard error as
// "pack2opb-decode: LINE" the moment it is found and, while a JSON document
// is being written, into that document's "violations" list as well.
#pragma once

#include <cstdint>
#include <string>

#include "byte_sink.hpp"

struct report {
    byte_sink* err = nullptr;  // null: lines are only counted
    byte_sink* json = nullptr; // the open "violations" list, or null
    std::int64_t lines = 0;
};

void report_line(report& r, const std::string& line);
