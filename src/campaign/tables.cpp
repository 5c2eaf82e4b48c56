#include "campaign/tables.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "campaign/files.hpp"
#include "campaign/record.hpp"
#include "campaign/run_one.hpp"

namespace {

std::string optimal_of(const run_row& row, bool by_bound) {
    if (row.outcome != "valid") return "no";
    const bool proved = row.status == "OPTIMUM FOUND";
    return proved && by_bound ? "both" : proved ? "proved" : by_bound ? "bound" : "no";
}

run_row row_of(const run_record& rec) {
    run_row row;
    row.instance = rec.instance;
    row.solver = rec.solver;
    row.time_limit_s = rec.time_limit_s;
    row.wall_s = rec.wall_s;
    row.max_rss_kib = rec.max_rss_kib;
    row.solver_exit = static_cast<int>(rec.solver_exit);
    row.killed = rec.killed;
    row.decoder_exit = static_cast<int>(rec.decoder_exit);
    row.outcome = std::string(outcome_name(rec.verdict));
    row.message = rec.message;
    row.status = rec.status;
    row.bins_used = rec.bins_used;
    row.lower_bound = rec.lower_bound;
    row.first_fit_bins = rec.first_fit_bins;
    row.no_packing_exists = rec.no_packing_exists;
    row.optimal = optimal_of(row, rec.optimal_by_bound);
    return row;
}

// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// What the summary counts a run as, one kind a run.
const char* kind_of(const run_row& row) {
    if (row.outcome == "bad_instance") return "instance refused by pack2opb";
    if (row.outcome == "valid") {
        if (row.optimal == "proved" || row.optimal == "both")
            return "optimal, proved by the solver";
        if (row.optimal == "bound") return "optimal by the bound only";
        return "feasible, not proved optimal";
    }
    if (row.outcome == "no_solution") {
        if (row.status == "UNSATISFIABLE") return "proved infeasible by the solver";
        if (row.no_packing_exists) return "proved infeasible by the decoder";
        return "unknown";
    }
    if (row.outcome == "violations" || row.outcome == "refuted") return "solver wrong";
    if (row.outcome == "malformed") return "harness faults (malformed)";
    return "decoder failed";
}

const char* const kinds[] = {"optimal, proved by the solver",
                             "optimal by the bound only",
                             "feasible, not proved optimal",
                             "proved infeasible by the solver",
                             "proved infeasible by the decoder",
                             "unknown",
                             "solver wrong",
                             "harness faults (malformed)",
                             "instance refused by pack2opb",
                             "decoder failed"};

std::vector<std::string> solvers_of(const std::vector<run_row>& rows) {
    std::vector<std::string> names;
    for (const run_row& r : rows)
        if (std::find(names.begin(), names.end(), r.solver) == names.end())
            names.push_back(r.solver);
    std::sort(names.begin(), names.end());
    return names;
}

std::string padded_left(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string padded_right(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// A number of the drawing, to a hundredth.
std::string coordinate(double v) {
    const long long h = static_cast<long long>(v * 100 + (v < 0 ? -0.5 : 0.5));
    const long long whole = h / 100, part = (h < 0 ? -h : h) % 100;
    std::string text = (h < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (part != 0) text += (part < 10 ? ".0" : ".") + std::to_string(part);
    while (text.find('.') != std::string::npos && text.back() == '0') text.pop_back();
    return text;
}

} // namespace

bool solved(const run_row& row) {
    if (row.outcome == "valid") return row.optimal == "proved" || row.optimal == "both";
    return row.outcome == "no_solution" && row.status == "UNSATISFIABLE";
}

std::vector<run_row> gather_rows() {
    std::vector<run_row> rows;
    for (const std::string& solver : names_in("runs")) {
        for (const std::string& instance : names_in("runs/" + solver)) {
            std::string text;
            run_record rec;
            if (!read_whole(run_folder(solver, instance) + "/run", text) ||
                !parse_record(text, rec))
                continue;
            rows.push_back(row_of(rec));
        }
    }
    std::sort(rows.begin(), rows.end(), [](const run_row& a, const run_row& b) {
        return a.instance != b.instance ? a.instance < b.instance : a.solver < b.solver;
    });
    return rows;
}

std::string runs_csv(const std::vector<run_row>& rows) {
    std::string csv = "instance,solver,time_limit_s,wall_s,max_rss_kib,solver_exit,killed,"
                      "outcome,status,bins_used,lower_bound,first_fit_bins,optimal,decoder_exit,"
                      "message\n";
    for (const run_row& r : rows) {
        const bool ran = !r.wall_s.empty();
        csv += csv_field(r.instance) + "," + csv_field(r.solver) + "," +
               std::to_string(r.time_limit_s) + "," + r.wall_s + "," +
               (ran ? std::to_string(r.max_rss_kib) : "") + "," +
               (ran ? std::to_string(r.solver_exit) : "") + "," + (r.killed ? "yes" : "no") + "," +
               r.outcome + "," + csv_field(r.status) + "," + r.bins_used + "," + r.lower_bound +
               "," + r.first_fit_bins + "," + r.optimal + "," +
               (ran ? std::to_string(r.decoder_exit) : "") + "," + csv_field(r.message) + "\n";
    }
    return csv;
}

std::string summary_text(const std::vector<run_row>& rows) {
    const std::vector<std::string> solvers = solvers_of(rows);
    std::size_t label = std::strlen("killed at the limit");
    for (const char* k : kinds) label = std::max(label, std::strlen(k));
    std::vector<std::size_t> widths;
    std::string text = padded_right("", label);
    for (const std::string& s : solvers) {
        widths.push_back(std::max<std::size_t>(s.size(), 5));
        text += "  " + padded_left(s, widths.back());
    }
    text += "\n";
    auto line = [&](const std::string& name, auto counts) {
        std::string l = padded_right(name, label);
        for (std::size_t k = 0; k < solvers.size(); ++k) {
            long n = 0;
            for (const run_row& r : rows)
                if (r.solver == solvers[k] && counts(r)) ++n;
            l += "  " + padded_left(std::to_string(n), widths[k]);
        }
        text += l + "\n";
    };
    line("runs", [](const run_row&) { return true; });
    for (const char* k : kinds)
        line(k, [k](const run_row& r) { return std::strcmp(kind_of(r), k) == 0; });
    line("killed at the limit", [](const run_row& r) { return r.killed; });
    line("solved (the cactus plot's)", [](const run_row& r) { return solved(r); });

    std::string beaten;
    for (const run_row& r : rows) {
        if (r.outcome != "valid" || r.first_fit_bins.empty() || r.bins_used.empty()) continue;
        if (std::atol(r.first_fit_bins.c_str()) >= std::atol(r.bins_used.c_str())) continue;
        beaten += "  " + r.instance + ": " + r.solver + " " + r.bins_used + " bins, first fit " +
                  r.first_fit_bins + "\n";
    }
    text += "\nfirst fit used fewer bins than the solver:\n";
    text += beaten.empty() ? "  none\n" : beaten;
    return text;
}

std::string cactus_svg(const std::vector<run_row>& rows) {
    const std::vector<std::string> solvers = solvers_of(rows);
    std::vector<std::string> instances;
    double limit = 1;
    for (const run_row& r : rows) {
        if (std::find(instances.begin(), instances.end(), r.instance) == instances.end())
            instances.push_back(r.instance);
        limit = std::max(limit, static_cast<double>(r.time_limit_s));
        if (solved(r)) limit = std::max(limit, std::atof(r.wall_s.c_str()));
    }
    const double width = 720, height = 440, left = 70, right = 180, top = 30, bottom = 60;
    const double plot_w = width - left - right, plot_h = height - top - bottom;
    const double n = std::max<double>(1, static_cast<double>(instances.size()));
    auto x_of = [&](double k) { return left + plot_w * k / n; };
    auto y_of = [&](double t) { return top + plot_h * (1 - std::min(t, limit) / limit); };
    const char* const colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                   "#9467bd", "#8c564b", "#e377c2", "#17becf"};
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(width) +
                      "\" height=\"" + coordinate(height) + "\" viewBox=\"0 0 " +
                      coordinate(width) + " " + coordinate(height) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<title>instances solved against wall time, a line per solver</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // Axes, ticks and their labels.
    svg += "<path d=\"M" + coordinate(left) + " " + coordinate(top) + "V" +
           coordinate(top + plot_h) + "H" + coordinate(left + plot_w) +
           "\" fill=\"none\" stroke=\"black\"/>\n";
    const long x_step = std::max<long>(1, static_cast<long>((instances.size() + 9) / 10));
    for (long k = 0; k <= static_cast<long>(instances.size()); k += x_step) {
        const std::string x = coordinate(x_of(static_cast<double>(k)));
        svg += "<path d=\"M" + x + " " + coordinate(top + plot_h) + "v5\" stroke=\"black\"/>";
        svg += "<text x=\"" + x + "\" y=\"" + coordinate(top + plot_h + 18) +
               "\" text-anchor=\"middle\">" + std::to_string(k) + "</text>\n";
    }
    for (int k = 0; k <= 5; ++k) {
        const double t = limit * k / 5;
        const std::string y = coordinate(y_of(t));
        svg += "<path d=\"M" + coordinate(left - 5) + " " + y + "h5\" stroke=\"black\"/>";
        svg += "<text x=\"" + coordinate(left - 8) + "\" y=\"" + coordinate(y_of(t) + 4) +
               "\" text-anchor=\"end\">" + coordinate(t) + "</text>\n";
    }
    svg += "<text x=\"" + coordinate(left + plot_w / 2) + "\" y=\"" + coordinate(height - 15) +
           "\" text-anchor=\"middle\">instances solved (proved optimal or infeasible by the "
           "solver)</text>\n";
    svg += "<text transform=\"translate(18 " + coordinate(top + plot_h / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">wall time (s)</text>\n";
    // A line per solver: its solved runs' times, fastest first.
    for (std::size_t s = 0; s < solvers.size(); ++s) {
        std::vector<double> times;
        for (const run_row& r : rows)
            if (r.solver == solvers[s] && solved(r)) times.push_back(std::atof(r.wall_s.c_str()));
        std::sort(times.begin(), times.end());
        const char* colour = colours[s % 8];
        if (!times.empty()) {
            std::string points;
            for (std::size_t k = 0; k < times.size(); ++k)
                points += (k == 0 ? "" : " ") + coordinate(x_of(static_cast<double>(k + 1))) + "," +
                          coordinate(y_of(times[k]));
            svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour +
                   "\" stroke-width=\"2\"/>\n";
            for (std::size_t k = 0; k < times.size(); ++k)
                svg += "<circle cx=\"" + coordinate(x_of(static_cast<double>(k + 1))) + "\" cy=\"" +
                       coordinate(y_of(times[k])) + "\" r=\"3\" fill=\"" + colour + "\"/>\n";
        }
        const double ly = top + 10 + 20 * static_cast<double>(s);
        svg += "<path d=\"M" + coordinate(width - right + 15) + " " + coordinate(ly) +
               "h24\" stroke=\"" + colour + "\" stroke-width=\"2\"/>";
        svg += "<text x=\"" + coordinate(width - right + 45) + "\" y=\"" + coordinate(ly + 4) +
               "\">" + solvers[s] + " (" + std::to_string(times.size()) + " solved)</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

bool write_tables(std::string& error) {
    const std::vector<run_row> rows = gather_rows();
    const struct {
        const char* name;
        std::string text;
    } tables[] = {{"runs.csv", runs_csv(rows)},
                  {"summary.txt", summary_text(rows)},
                  {"cactus.svg", cactus_svg(rows)}};
    for (const auto& t : tables) {
        if (!write_atomically(t.name, t.text)) {
            error = std::string("cannot write ") + t.name + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}
