// runs.csv read back as a reader of the format would: quoted cells, doubled
// quotes, commas and line ends inside quotes.
#pragma once

#include <map>
#include <string>
#include <vector>

// The cells of a CSV text, a vector a line (the heading is line 0).
std::vector<std::vector<std::string>> csv_cells(const std::string& text);

using csv_row = std::map<std::string, std::string>;

// The rows of runs.csv's text, by "instance,solver", each its cells by
// column; a row of another width than the heading fails the test.
std::map<std::string, csv_row> csv_rows_of(const std::string& text);
