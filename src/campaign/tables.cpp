// The campaign's tables: runs.csv and summary.txt made here, cactus.svg in
// cactus.cpp, the three written whole.
#include "campaign/tables.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "campaign/csv_cells.hpp"
#include "campaign/files.hpp"
#include "io/shown_bytes.hpp"

namespace {

// The columns of runs.csv, in order: the run and its limits, what it
// measured, the verdict and its packing, where it ran, and the message.
constexpr const char* csv_heading =
    "instance,solver,time_limit_s,memory_limit_mib,wall_s,cpu_s,within_limit,max_rss_kib,"
    "solver_exit,killed,memout,outcome,category,status,bins_used,found_by,lower_bound,"
    "first_fit_bins,optimal,beaten_by,decoder_exit,host,slurm_job,slurm_task,message\n";

// A column of summary.txt is at least this wide, for its counts.
constexpr std::size_t least_column_width = 5;

const char* const killed_label = "killed at the limit";
const char* const solved_label = "solved (the cactus plot's)";

// Whose packing bins_used counts: the solver's own, or none. The decoder's
// first fit is in first_fit_bins.
std::string found_by_cell(const run_record& r) {
    if (r.bins_used.empty()) return "";
    return solver_bins(r) >= 0 ? "solver" : text_cell(r.found_by);
}

std::string csv_row(const run_row& row) {
    const run_record& r = row.rec;
    const bool ran = !r.wall_s.empty();
    const long bins = solver_bins(r);
    std::string csv = text_cell(r.instance) + "," + text_cell(r.solver) + "," +
                      std::to_string(r.time_limit_s) + "," +
                      (r.memory_limit_mib > 0 ? std::to_string(r.memory_limit_mib) : "") + ",";
    csv += number_cell(r.wall_s) + "," + number_cell(r.cpu_s) + "," +
           (ran ? yes_no_cell(r.within_limit) : "") + "," +
           (ran ? std::to_string(r.max_rss_kib) : "") + "," +
           (ran ? std::to_string(r.solver_exit) : "") + "," + yes_no_cell(r.killed) + "," +
           yes_no_cell(r.memout) + ",";
    csv += text_cell(std::string(outcome_name(r.verdict))) + "," + entry_of(row.cat).name + "," +
           text_cell(r.status) + "," + (bins >= 0 ? std::to_string(bins) : "") + "," +
           found_by_cell(r) + "," + number_cell(r.lower_bound) + "," +
           number_cell(r.first_fit_bins) + "," + optimal_of(row) + "," + text_cell(row.beaten_by) +
           "," + (ran ? std::to_string(r.decoder_exit) : "") + ",";
    csv += text_cell(r.host) + "," + text_cell(r.slurm_job) + "," + text_cell(r.slurm_task) + "," +
           text_cell(r.message) + "\n";
    return csv;
}

std::vector<std::string> solvers_of(const std::vector<run_row>& rows) {
    std::vector<std::string> names;
    for (const run_row& r : rows)
        if (std::find(names.begin(), names.end(), r.rec.solver) == names.end())
            names.push_back(r.rec.solver);
    std::sort(names.begin(), names.end());
    return names;
}

std::string padded_left(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string padded_right(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// What a line of the summary counts.
enum class count_of { runs, category, killed, solved };

bool counted(const run_row& row, count_of what, category c) {
    switch (what) {
    case count_of::runs:
        return true;
    case count_of::category:
        return row.cat == c;
    case count_of::killed:
        return row.rec.killed;
    case count_of::solved:
        break;
    }
    return entry_of(row.cat).plot == plotted::solved;
}

// The table of counts: a column per solver, a line per category, then the
// runs killed and those solved.
std::string counts_table(const std::vector<run_row>& rows) {
    const std::vector<std::string> solvers = solvers_of(rows);
    std::size_t label = std::max(std::strlen(killed_label), std::strlen(solved_label));
    for (const category_entry& e : category_table) label = std::max(label, std::strlen(e.label));
    std::string text = padded_right("", label);
    for (const std::string& s : solvers)
        text += "  " + padded_left(s, std::max(s.size(), least_column_width));
    text += "\n";
    const auto line = [&](const char* name, count_of what, category c) {
        text += padded_right(name, label);
        for (const std::string& s : solvers) {
            long n = 0;
            for (const run_row& r : rows) n += r.rec.solver == s && counted(r, what, c);
            text += "  " + padded_left(std::to_string(n), std::max(s.size(), least_column_width));
        }
        text += "\n";
    };
    line("runs", count_of::runs, category::refused);
    for (const category_entry& e : category_table) line(e.label, count_of::category, e.c);
    line(killed_label, count_of::killed, category::refused);
    line(solved_label, count_of::solved, category::refused);
    return text;
}

// The runs whose packing first fit beat, and the claims another solver's
// packing beat.
std::string beaten_lists(const std::vector<run_row>& rows) {
    std::string by_first_fit, by_others;
    for (const run_row& row : rows) {
        const run_record& r = row.rec;
        const long bins = r.verdict == outcome::valid ? solver_bins(r) : -1;
        if (bins >= 0 && !r.first_fit_bins.empty() && std::atol(r.first_fit_bins.c_str()) < bins)
            by_first_fit += "  " + shown_name(r.instance) + ": " + r.solver + " " +
                            std::to_string(bins) + " bins, first fit " + r.first_fit_bins + "\n";
        if (row.cat != category::solver_wrong || row.beaten_by.empty()) continue;
        const std::string claim = claims_no_packing(r)
                                      ? "claimed no packing exists"
                                      : "claimed " + std::to_string(bins) + " bins the fewest";
        by_others += "  " + shown_name(r.instance) + ": " + r.solver + " " + claim + "; " +
                     row.beaten_by + " packed it in " + std::to_string(row.beaten_bins) + "\n";
    }
    return "\nfirst fit used fewer bins than the solver:\n" +
           (by_first_fit.empty() ? "  none\n" : by_first_fit) +
           "\nclaims another solver's packing disproves (counted solver wrong):\n" +
           (by_others.empty() ? "  none\n" : by_others);
}

} // namespace

std::string runs_csv(const std::vector<run_row>& rows) {
    std::string csv = csv_heading;
    for (const run_row& row : rows) csv += csv_row(row);
    return csv;
}

std::string summary_text(const std::vector<run_row>& rows) {
    return counts_table(rows) + beaten_lists(rows);
}

bool write_tables(std::string& error, const plot_options& plot) {
    const std::vector<run_row> rows = rows_of(gather_records());
    const struct {
        const char* name;
        std::string text;
    } tables[] = {{"runs.csv", runs_csv(rows)},
                  {"summary.txt", summary_text(rows)},
                  {"cactus.svg", cactus_svg(rows, plot)}};
    for (const auto& t : tables) {
        if (!write_atomically(t.name, t.text)) {
            error = std::string("cannot write ") + t.name + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}
