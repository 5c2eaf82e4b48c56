// The instance: bins with two capacities, items with two demands, and the
// reader of its text form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instance/read_ahead.hpp"
#include "instance/weight_list.hpp"
#include "io/byte_source.hpp"

struct bin_record {
    std::int64_t capacity1;
    std::int64_t capacity2;
};

struct item_record {
    std::int64_t demand1;
    std::int64_t demand2;
};

// The records of each list are held as two parallel lists of weights, in
// input order; bin i and item j (1-based) are at index i-1 and j-1.
struct instance {
    std::int64_t bin_count = 0;
    weight_list capacity1;
    weight_list capacity2;
    std::int64_t item_count = 0;
    weight_list demand1;
    weight_list demand2;
};

inline bin_record bin_at(const instance& inst, std::int64_t i) {
    return {weight_at(inst.capacity1, i - 1), weight_at(inst.capacity2, i - 1)};
}
inline item_record item_at(const instance& inst, std::int64_t j) {
    return {weight_at(inst.demand1, j - 1), weight_at(inst.demand2, j - 1)};
}

// The names of bins and items, in input order, for a caller that shows them,
// and the tokens that start right where a number ends, with no white space
// between ("20x"), which the format reads as two: how many there are, and
// the first one in words, "line 2: '20x' is read as the number 20 and then
// the name 'x'", or "" when there is none.
struct instance_names {
    std::vector<std::string> bins;
    std::vector<std::string> items;
    // The resources' names where the user gives them, such as "cores" and
    // "memory"; "first" and "second" otherwise.
    std::string resources[2] = {"first", "second"};
    bool resources_named = false;
    std::int64_t glued_count = 0;
    std::string first_glued;
};

// Reads one instance from src and consumes the white space after its last
// entry; nothing beyond is read. Names are kept in *names when names is not
// null, and skipped otherwise. On malformed input it returns false with a
// one-line description in error, "line L: expected ..., found ...", or
// "read error: ..." when reading failed.
//
// Without names, a large file is read by two threads where the machine has
// the processors (read_ahead.hpp). read_instance_ahead says when, and how
// many stretches read ahead were taken whole.
//
// Entries are read a window at a time where they can be; plain reads every
// token byte by byte, as the fast paths' definition, for the tests.
enum class instance_reading { fast, plain };
bool read_instance(byte_source& src, instance& inst, std::string& error,
                   instance_names* names = nullptr,
                   instance_reading reading = instance_reading::fast);
bool read_instance_ahead(byte_source& src, instance& inst, std::string& error,
                         const ahead_settings& settings, std::int64_t& stretches);
