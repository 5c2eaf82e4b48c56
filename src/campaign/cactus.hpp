// cactus.svg: instances solved against wall time, for a paper as it is: a
// line per solver of the runs it settled within its limit, a dashed line
// of those optimal by the decoder's bound alone, a title, a grid, and a
// linear or logarithmic time axis.
#pragma once

#include <string>
#include <vector>

#include "campaign/run_rows.hpp"

struct plot_options {
    bool log_time = false; // --plot-log: the time axis in powers of ten
};

std::string cactus_svg(const std::vector<run_row>& rows, const plot_options& options);
