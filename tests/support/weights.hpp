// Lists of weights written out in a test.
#pragma once

#include <vector>

#include "instance/weight_list.hpp"

inline weight_list weight_list_of(const std::vector<std::int64_t>& values) {
    weight_list list;
    for (std::int64_t v : values) append(list, v);
    return list;
}
