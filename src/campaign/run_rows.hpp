// The rows of the campaign's tables: each complete run's record with its
// category, after the cross-check of every claim against the other
// solvers' packings of the same instance.
#pragma once

#include <string>
#include <vector>

#include "campaign/categories.hpp"
#include "campaign/record.hpp"

struct run_row {
    run_record rec;
    category cat = category::harness_fault;
    // The solver whose valid packing has fewer bins than this run claims
    // possible, and its bins; "" and -1 when no packing beats the claim.
    std::string beaten_by;
    long beaten_bins = -1;
};

// The records of the runs in the folder runs/ under the working folder;
// a run without a whole record is left out.
std::vector<run_record> gather_records();

// The rows of the records, by instance and then solver, categorised.
std::vector<run_row> rows_of(std::vector<run_record> records);

// runs.csv's optimal: proved by the solver, bound by the decoder's lower
// bound, both, no, or wrong for a solver proved wrong; never proved for a
// run past its limit.
const char* optimal_of(const run_row& row);
