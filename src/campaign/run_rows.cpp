// The rows of the tables: the records gathered, sorted, cross-checked and
// categorised.
#include "campaign/run_rows.hpp"

#include <algorithm>

#include "campaign/files.hpp"
#include "campaign/run_one.hpp"

namespace {

// The fewest bins of a valid packing of the solver's own in each run of
// the instance at rows[first, last), and whose it is (the first by name
// among equals); -1 when none of them has one. A packing past the limit
// counts: it is valid whenever it came.
long fewest_bins(const std::vector<run_row>& rows, std::size_t first, std::size_t last,
                 std::string& whose) {
    long fewest = -1;
    for (std::size_t k = first; k < last; ++k) {
        const run_record& r = rows[k].rec;
        const long bins = r.verdict == outcome::valid ? solver_bins(r) : -1;
        if (bins >= 0 && (fewest < 0 || bins < fewest)) {
            fewest = bins;
            whose = r.solver;
        }
    }
    return fewest;
}

// Each claim of the instance's runs at rows[first, last) against the
// fewest bins another solver packed it in: a claimed optimum above it, or
// a claim that no packing exists, is beaten.
void cross_check(std::vector<run_row>& rows, std::size_t first, std::size_t last) {
    std::string whose;
    const long fewest = fewest_bins(rows, first, last, whose);
    if (fewest < 0) return;
    for (std::size_t k = first; k < last; ++k) {
        run_row& row = rows[k];
        const bool beaten = (claims_optimum(row.rec) && solver_bins(row.rec) > fewest) ||
                            claims_no_packing(row.rec);
        if (!beaten) continue;
        row.beaten_by = whose;
        row.beaten_bins = fewest;
    }
}

} // namespace

std::vector<run_record> gather_records() {
    std::vector<run_record> records;
    for (const std::string& solver : names_in("runs")) {
        for (const std::string& instance : names_in("runs/" + solver)) {
            std::string text;
            run_record rec;
            if (read_whole(run_folder(solver, instance) + "/run", text) && parse_record(text, rec))
                records.push_back(rec);
        }
    }
    return records;
}

std::vector<run_row> rows_of(std::vector<run_record> records) {
    std::sort(records.begin(), records.end(), [](const run_record& a, const run_record& b) {
        return a.instance != b.instance ? a.instance < b.instance : a.solver < b.solver;
    });
    std::vector<run_row> rows;
    for (run_record& r : records) rows.push_back({std::move(r), category::harness_fault, "", -1});
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last < rows.size() && rows[last].rec.instance == rows[first].rec.instance) ++last;
        cross_check(rows, first, last);
        first = last;
    }
    for (run_row& row : rows) row.cat = category_of(row.rec, !row.beaten_by.empty());
    return rows;
}

const char* optimal_of(const run_row& row) {
    switch (row.cat) {
    case category::optimal_proved:
        return row.rec.optimal_by_bound ? "both" : "proved";
    case category::optimal_by_bound:
        return "bound";
    case category::solver_wrong:
        return "wrong";
    default:
        return "no";
    }
}
