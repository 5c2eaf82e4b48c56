// The campaign's tables, made from every complete run in its folder:
// runs.csv, a row a run; summary.txt, what each solver did; cactus.svg,
// instances solved against time, a line per solver.
#pragma once

#include <string>
#include <vector>

struct run_row {
    std::string instance, solver;
    long time_limit_s = 0;
    std::string wall_s;
    long max_rss_kib = 0;
    int solver_exit = -1;
    bool killed = false;
    std::string outcome; // the decoder's, bad_instance, or decoder_failed
    std::string status, bins_used, lower_bound, first_fit_bins;
    std::string optimal; // proved, bound, both or no
    int decoder_exit = -1;
    std::string message;
    bool no_packing_exists = false; // the decoder proves it
};

// The rows of the runs in the folder runs/ under the working folder, by
// instance and then solver.
std::vector<run_row> gather_rows();

std::string runs_csv(const std::vector<run_row>& rows);
std::string summary_text(const std::vector<run_row>& rows);
std::string cactus_svg(const std::vector<run_row>& rows);

// Whether the solver settled its instance in the run: a packing it proved
// optimal, or no packing, which it claimed and the decoder did not refute.
bool solved(const run_row& row);

// Writes the three tables; false with a message in error when one cannot
// be written.
bool write_tables(std::string& error);
