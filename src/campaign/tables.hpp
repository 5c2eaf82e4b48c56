// The campaign's tables, made from every complete run in its folder:
// runs.csv, a row a run; summary.txt, what each solver did, a line per
// category; cactus.svg, instances solved against time, a line per solver.
#pragma once

#include <string>
#include <vector>

#include "campaign/cactus.hpp"
#include "campaign/run_rows.hpp"

std::string runs_csv(const std::vector<run_row>& rows);
std::string summary_text(const std::vector<run_row>& rows);

// Writes the three tables of the runs in the folder runs/ under the
// working folder; false with a message in error when one cannot be
// written.
bool write_tables(std::string& error, const plot_options& plot = plot_options());
