// The cactus plot of the campaign's runs, drawn as SVG text.
#include "campaign/cactus.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The drawing's size and margins, in pixels: the plot area is what is left
// of the width after the time axis's labels and the legend.
constexpr double plot_width = 520, plot_height = 300;
constexpr double margin_left = 64, margin_top = 58, margin_bottom = 52, margin_right = 12;
// The legend beside the plot: a sample of the line, then its label, whose
// width is guessed from its characters at the legend's font size.
constexpr double legend_gap = 14, sample_width = 26, char_width = 6.4, legend_row = 16;
// The times the decoder records are to the millisecond: the least a log
// axis shows.
constexpr double least_time = 0.001;
// Few enough ticks to read, on either axis.
constexpr int most_count_ticks = 10, most_time_ticks = 6;

const char* const colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                               "#9467bd", "#8c564b", "#e377c2", "#17becf"};
constexpr std::size_t colour_count = sizeof colours / sizeof colours[0];

// A solver's runs as the plot draws them: the wall times of those it
// settled, and of those optimal by the bound alone, fastest first.
struct series {
    std::string solver;
    std::vector<double> solved, by_bound;
};

// Where the plot area is and what its axes span.
struct frame {
    double left = margin_left, top = margin_top;
    double width = plot_width, height = plot_height;
    double count_max = 1;              // the x axis: instances, 0 to the most solved
    double time_min = 0, time_max = 1; // the y axis: seconds
    bool log_time = false;
};

double x_at(const frame& f, double count) {
    return f.left + f.width * count / f.count_max;
}

double y_at(const frame& f, double t) {
    t = std::min(std::max(t, f.time_min), f.time_max);
    const double share = f.log_time
                             ? std::log10(t / f.time_min) / std::log10(f.time_max / f.time_min)
                             : (t - f.time_min) / (f.time_max - f.time_min);
    return f.top + f.height * (1 - share);
}

// A number of the drawing, to a hundredth; or a tick's value, to a
// thousandth, without the zeros after the point.
std::string number_text(double v, int decimals = 2) {
    const double scale = decimals == 3 ? 1000 : 100;
    const long long h = std::llround(v * scale);
    const long long whole = h / static_cast<long long>(scale);
    long long part = (h < 0 ? -h : h) % static_cast<long long>(scale);
    std::string text = (h < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (part == 0) return text;
    std::string digits = std::to_string(part);
    digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    return text + "." + digits;
}

std::string escaped_xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::vector<series> series_of(const std::vector<run_row>& rows) {
    std::vector<series> all;
    for (const run_row& row : rows) {
        auto s = std::find_if(all.begin(), all.end(),
                              [&](const series& x) { return x.solver == row.rec.solver; });
        if (s == all.end()) s = all.insert(all.end(), series{row.rec.solver, {}, {}});
        const plotted p = entry_of(row.cat).plot;
        if (p == plotted::not_drawn) continue;
        (p == plotted::solved ? s->solved : s->by_bound)
            .push_back(std::atof(row.rec.wall_s.c_str()));
    }
    std::sort(all.begin(), all.end(),
              [](const series& a, const series& b) { return a.solver < b.solver; });
    for (series& s : all) {
        std::sort(s.solved.begin(), s.solved.end());
        std::sort(s.by_bound.begin(), s.by_bound.end());
    }
    return all;
}

// The step of the ticks: 1, 2 or 5 times a power of ten, the least that
// keeps to at most most ticks over span.
double tick_step(double span, int most) {
    double step = std::pow(10, std::floor(std::log10(std::max(span, least_time) / most)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (span / (step * m) <= most) return step * m;
    return step * 10;
}

std::vector<double> time_ticks(const frame& f) {
    std::vector<double> ticks;
    if (f.log_time) {
        for (double t = f.time_min; t <= f.time_max * 1.0001; t *= 10) ticks.push_back(t);
        if (ticks.back() < f.time_max * 0.999) ticks.push_back(f.time_max); // the limit
        return ticks;
    }
    const double step = tick_step(f.time_max, most_time_ticks);
    for (double t = 0; t <= f.time_max * 1.0001; t += step) ticks.push_back(t);
    return ticks;
}

std::string line(double x1, double y1, double x2, double y2, const char* style) {
    return "<path d=\"M" + number_text(x1) + " " + number_text(y1) + "L" + number_text(x2) + " " +
           number_text(y2) + "\" " + style + "/>\n";
}

std::string text_at(double x, double y, const char* anchor, const std::string& text,
                    const std::string& extra = "") {
    return "<text x=\"" + number_text(x) + "\" y=\"" + number_text(y) + "\" text-anchor=\"" +
           anchor + "\"" + extra + ">" + text + "</text>\n";
}

// The grid, the box of the axes, the ticks' labels and the axes' names.
std::string axes(const frame& f, long time_limit) {
    const char* grid = "stroke=\"#d9d9d9\" stroke-width=\"1\"";
    const double bottom = f.top + f.height, right = f.left + f.width;
    std::string svg;
    const double count_step = tick_step(f.count_max, most_count_ticks);
    for (double k = 0; k <= f.count_max + 1e-9; k += std::max(1.0, count_step)) {
        svg += line(x_at(f, k), f.top, x_at(f, k), bottom, grid);
        svg += text_at(x_at(f, k), bottom + 16, "middle", number_text(k));
    }
    for (double t : time_ticks(f)) {
        svg += line(f.left, y_at(f, t), right, y_at(f, t), grid);
        svg += text_at(f.left - 6, y_at(f, t) + 4, "end", number_text(t, 3));
    }
    if (f.log_time) { // the lighter lines between the powers of ten
        for (double t = f.time_min; t < f.time_max; t *= 10)
            for (int m = 2; m <= 9 && t * m < f.time_max; ++m)
                svg += line(f.left, y_at(f, t * m), right, y_at(f, t * m),
                            "stroke=\"#efefef\" stroke-width=\"1\"");
    }
    svg += "<rect x=\"" + number_text(f.left) + "\" y=\"" + number_text(f.top) + "\" width=\"" +
           number_text(f.width) + "\" height=\"" + number_text(f.height) +
           "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += text_at(f.left + f.width / 2, bottom + 38, "middle",
                   "instances solved within the limit of " + std::to_string(time_limit) + " s");
    svg += "<text transform=\"translate(16 " + number_text(f.top + f.height / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">" +
           (f.log_time ? "wall time (s, log scale)" : "wall time (s)") + "</text>\n";
    return svg;
}

// A line of a solver's runs, fastest first, the k-th at k instances.
std::string series_line(const frame& f, const std::vector<double>& times, const char* colour,
                        bool dashed) {
    if (times.empty()) return "";
    std::string points, marks;
    for (std::size_t k = 0; k < times.size(); ++k) {
        const std::string x = number_text(x_at(f, static_cast<double>(k + 1)));
        const std::string y = number_text(y_at(f, times[k]));
        points += (k == 0 ? "" : " ") + x + "," + y;
        marks += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"2.5\" " +
                 (dashed ? std::string("fill=\"white\" stroke=\"") + colour + "\""
                         : std::string("fill=\"") + colour + "\"") +
                 "/>\n";
    }
    return "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"1.5\"" + (dashed ? " stroke-dasharray=\"5 3\"" : "") + "/>\n" + marks;
}

std::string legend_label(const series& s) {
    return escaped_xml(s.solver) + " (" + std::to_string(s.solved.size()) + ")";
}

std::string by_bound_label(const series& s) {
    return "by bound (" + std::to_string(s.by_bound.size()) + ")";
}

// The legend's width: the sample, and the longest label.
double legend_width(const std::vector<series>& all) {
    std::size_t chars = 0;
    for (const series& s : all) {
        chars = std::max(chars, s.solver.size() + 3 + std::to_string(s.solved.size()).size());
        if (!s.by_bound.empty()) chars = std::max(chars, by_bound_label(s).size());
    }
    return sample_width + 6 + char_width * static_cast<double>(chars);
}

// The legend to the right of the plot: a row per solver, and one under it
// for its runs optimal by the bound, when it has any.
std::string legend(const frame& f, const std::vector<series>& all) {
    const double x = f.left + f.width + legend_gap;
    double y = f.top + 8;
    std::string svg = "<g font-size=\"11\">\n";
    for (std::size_t k = 0; k < all.size(); ++k) {
        const char* colour = colours[k % colour_count];
        const std::string stroke = "stroke=\"" + std::string(colour) + "\" stroke-width=\"1.5\"";
        svg += line(x, y, x + sample_width, y, stroke.c_str());
        svg += text_at(x + sample_width + 6, y + 4, "start", legend_label(all[k]));
        y += legend_row;
        if (all[k].by_bound.empty()) continue;
        const std::string dashed = stroke + " stroke-dasharray=\"5 3\"";
        svg += line(x, y, x + sample_width, y, dashed.c_str());
        svg += text_at(x + sample_width + 6, y + 4, "start", by_bound_label(all[k]));
        y += legend_row;
    }
    return svg + "</g>\n";
}

// The axes' spans: the instances to the most any line reaches, the time
// to the limit, from 0 or, on a log axis, from the power of ten at or
// below the fastest run drawn.
frame frame_of(const std::vector<series>& all, long time_limit, bool log_time) {
    frame f;
    f.log_time = log_time;
    f.time_max = std::max(1.0, static_cast<double>(time_limit));
    double fastest = f.time_max;
    for (const series& s : all) {
        f.count_max = std::max(f.count_max, static_cast<double>(s.solved.size()));
        f.count_max = std::max(f.count_max, static_cast<double>(s.by_bound.size()));
        for (const std::vector<double>* times : {&s.solved, &s.by_bound})
            if (!times->empty()) fastest = std::min(fastest, times->front());
    }
    if (log_time) {
        f.time_min = std::pow(10, std::floor(std::log10(std::max(fastest, least_time)) + 1e-9));
        if (f.time_min >= f.time_max) f.time_min = f.time_max / 10;
    }
    return f;
}

} // namespace

std::string cactus_svg(const std::vector<run_row>& rows, const plot_options& options) {
    const std::vector<series> all = series_of(rows);
    long time_limit = 0;
    for (const run_row& row : rows) time_limit = std::max(time_limit, row.rec.time_limit_s);
    const frame f = frame_of(all, time_limit, options.log_time);
    const double width = f.left + f.width + legend_gap + legend_width(all) + margin_right;
    const double height = f.top + f.height + margin_bottom;
    const std::string w = number_text(width), h = number_text(height);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" +
                      h + "\" viewBox=\"0 0 " + w + " " + h +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<title>instances solved against wall time, a line per solver</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += text_at(f.left, 22, "start", "Instances solved against wall time",
                   " font-size=\"15\" font-weight=\"bold\"");
    svg += text_at(f.left, 40, "start",
                   "solid: proved optimal or infeasible by the solver; dashed: optimal by the "
                   "decoder's lower bound alone",
                   " font-size=\"11\" fill=\"#444444\"");
    svg += axes(f, time_limit);
    for (std::size_t k = 0; k < all.size(); ++k) {
        svg += series_line(f, all[k].solved, colours[k % colour_count], false);
        svg += series_line(f, all[k].by_bound, colours[k % colour_count], true);
    }
    svg += legend(f, all);
    return svg + "</svg>\n";
}
