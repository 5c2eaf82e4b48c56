// The packing drawn as one SVG document, or the notice of why there is none.
#include "decode/svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "decode/output.hpp"
#include "decode/text_forms.hpp"

namespace {

// The drawing's measures, in pixels.
constexpr double bar_height = 160; // the tallest bar of each resource
constexpr double bar_width = 12;
constexpr double bar_gap = 3;     // between a column's two bars
constexpr double mark_height = 2; // an item of no positive demand
constexpr double column_width = 2 * bar_width + bar_gap + 16;
constexpr double margin = 12;
constexpr double caption_height = 44; // the caption and the legend
constexpr double note_height = 15;    // a line of the notes under the legend
// Under each row of columns: the loads, "unused", and each bin's name turned
// upright, as long as the longest name drawn, up to max_name_chars.
constexpr double loads_height = 36;
constexpr double name_char_width = 6.2; // of the 10 px font, generously
constexpr std::size_t max_name_chars = 24;
constexpr std::size_t max_columns = 24;   // per row, for up to max_columns rows
constexpr double unused_line_chars = 160; // the most a line of unused bins' names takes
constexpr double thinnest_piece = 1;      // thinner pieces are merged with their neighbours
// An item's name is written inside its piece, turned upright, where the
// piece is wide enough for the font and tall enough for a few characters.
constexpr double label_font = 8;
constexpr double label_char_width = 0.6 * label_font; // a generous average for sans-serif
constexpr double label_pad = 2;
constexpr std::size_t min_label_chars = 3;
constexpr double loads_width = column_width - 6; // the most a line of loads takes

// Colours for the items, by input position, so that neighbours differ.
const char* const palette[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948",
                               "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac", "#86bcb6", "#d37295"};
const char merged_colour[] = "#8c8c8c";

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The bytes of the first `chars` characters of name, a byte that is not
// UTF-8 counting as one.
std::size_t prefix_bytes(const std::string& name, std::size_t chars) {
    std::size_t k = 0;
    std::uint32_t code;
    for (std::size_t c = 0; k < name.size() && c < chars; ++c) {
        const std::size_t length = utf8_length(name, k, code);
        k += length ? length : 1;
    }
    return k;
}

// At most `most` characters of name as it is shown, the first ones followed
// by "…" when it is longer.
std::string label_text(const std::string& name, std::size_t most) {
    const std::string shown = shown_name(name);
    if (prefix_bytes(shown, most) >= shown.size()) return xml_text(shown);
    return xml_text(shown.substr(0, prefix_bytes(shown, most - 1))) + "\u2026";
}

// Consecutive items drawn as one piece: thin ones stacked, or marks of items
// that take no room, at one height.
struct piece_run {
    std::int64_t count = 0;
    std::int64_t first_item = 0, last_item = 0;
    __int128 demand = 0;
    double bottom = 0; // where the run starts; for marks, where they stand
};

struct bar {
    std::string& out;
    const instance_names& names;
    int resource; // 1 or 2
    double x;
    std::string clip_prefix; // ids of clip paths: this prefix and a count
    std::size_t clips;
};

// The name of one item inside its piece, upright and clipped to it, where
// it fits at least min_label_chars characters. The clip is set on a group
// around the text, so that it is not turned with the text.
void draw_label(bar& b, const std::string& name, double y, double height) {
    if (bar_width < label_font + label_pad || height < 2 * label_pad) return;
    const std::size_t fits = static_cast<std::size_t>((height - 2 * label_pad) / label_char_width);
    if (fits < min_label_chars) return;
    const std::string id = b.clip_prefix + std::to_string(b.clips++);
    const double x = b.x + (bar_width + label_font * 0.7) / 2, bottom = y + height - label_pad;
    b.out += "<clipPath id=\"" + id + "\"><rect x=\"" + number(b.x) + "\" y=\"" + number(y) +
             "\" width=\"" + number(bar_width) + "\" height=\"" + number(height) +
             "\"/></clipPath><g class=\"label\" clip-path=\"url(#" + id + ")\"><text font-size=\"" +
             number(label_font) + "\" transform=\"rotate(-90 " + number(x) + " " + number(bottom) +
             ")\" x=\"" + number(x) + "\" y=\"" + number(bottom) + "\">" + label_text(name, fits) +
             "</text></g>\n";
}

void draw_run(bar& b, piece_run& run, bool mark, double top) {
    if (run.count == 0) return;
    const double y = mark ? run.bottom - mark_height : top;
    const double height = mark ? mark_height : run.bottom - top;
    b.out += std::string("<rect class=\"item") + (mark ? " mark" : "") +
             (run.count > 1 ? " merged" : "") + "\" data-resource=\"" + std::to_string(b.resource) +
             "\" data-demand=\"" + int128_decimal(run.demand) + "\"";
    if (run.count > 1) b.out += " data-items=\"" + std::to_string(run.count) + "\"";
    b.out += " x=\"" + number(b.x) + "\" y=\"" + number(y) + "\" width=\"" + number(bar_width) +
             "\" height=\"" + number(height) + "\" fill=\"" +
             (run.count > 1 ? merged_colour
                            : palette[(run.first_item - 1) % (sizeof palette / sizeof *palette)]) +
             "\"><title>";
    if (run.count == 1)
        b.out += xml_text(b.names.items[run.first_item - 1]) + ": ";
    else
        b.out += std::to_string(run.count) + " items, " +
                 xml_text(b.names.items[run.first_item - 1]) + " to " +
                 xml_text(b.names.items[run.last_item - 1]) + ": ";
    b.out += int128_decimal(run.demand) + " of " +
             xml_text(resource_noun(b.names, b.resource - 1)) + "</title></rect>\n";
    if (!mark && run.count == 1) draw_label(b, b.names.items[run.first_item - 1], y, height);
    run = piece_run();
}

void add_to_run(piece_run& run, std::int64_t j, std::int64_t demand, double bottom) {
    if (run.count == 0) {
        run.first_item = j;
        run.bottom = bottom;
    }
    ++run.count;
    run.last_item = j;
    run.demand += demand;
}

void draw_bar(std::string& out, const instance& inst, const instance_names& names, const packing& p,
              std::int64_t i, double column_x, double base, int resource, double scale) {
    const std::int64_t capacity =
        resource == 1 ? bin_at(inst, i).capacity1 : bin_at(inst, i).capacity2;
    bar b{out,
          names,
          resource,
          column_x + (resource - 1) * (bar_width + bar_gap),
          "c" + std::to_string(i) + "-" + std::to_string(resource) + "-",
          0};
    const double height = std::max<double>(capacity, 0) * scale;
    out += "<rect class=\"capacity\" data-resource=\"" + std::to_string(resource) +
           "\" data-capacity=\"" + std::to_string(capacity) + "\" x=\"" + number(b.x) + "\" y=\"" +
           number(base - height) + "\" width=\"" + number(bar_width) + "\" height=\"" +
           number(height) + "\"/>\n";
    // Items with a positive demand of this resource, from the bottom up; an
    // item of no positive demand takes no room, and a thin mark on the stack
    // still shows it.
    double top = base;
    piece_run thin, marks;
    for (std::int64_t k = p.first[i - 1]; k < p.first[i]; ++k) {
        const std::int64_t j = p.items[k];
        const item_record d = item_at(inst, j);
        const std::int64_t demand = resource == 1 ? d.demand1 : d.demand2;
        if (demand <= 0) {
            if (marks.count > 0 && marks.bottom - top >= thinnest_piece)
                draw_run(b, marks, true, 0);
            add_to_run(marks, j, demand, top);
            continue;
        }
        const double piece = static_cast<double>(demand) * scale;
        if (piece >= thinnest_piece) {
            draw_run(b, thin, false, top);
            add_to_run(thin, j, demand, top);
            top -= piece;
            draw_run(b, thin, false, top);
            continue;
        }
        add_to_run(thin, j, demand, top);
        top -= piece;
        if (thin.bottom - top >= thinnest_piece) draw_run(b, thin, false, top);
    }
    draw_run(b, thin, false, top);
    draw_run(b, marks, true, 0);
    // What a used bin has left of the resource, above its stack.
    const __int128 load = resource == 1 ? p.load1[i - 1] : p.load2[i - 1];
    const double capacity_top = base - height;
    if (p.used[i - 1] && load < capacity && top > capacity_top) {
        const std::string slack = int128_decimal(capacity - load);
        out += "<rect class=\"slack\" data-resource=\"" + std::to_string(resource) +
               "\" data-slack=\"" + slack + "\" x=\"" + number(b.x) + "\" y=\"" +
               number(capacity_top) + "\" width=\"" + number(bar_width) + "\" height=\"" +
               number(top - capacity_top) + "\"><title>" + slack + " of " +
               xml_text(resource_noun(names, resource - 1)) + " free</title></rect>\n";
    }
}

// " cores" after a load, where the resources are named.
std::string unit(const instance_names& names, int r) {
    return names.resources_named ? " " + xml_text(names.resources[r]) : "";
}

// How many characters name has as it is shown, a byte that is not UTF-8
// counting as one.
std::size_t shown_chars(const std::string& name) {
    const std::string shown = shown_name(name);
    std::size_t chars = 0;
    std::uint32_t code;
    for (std::size_t k = 0; k < shown.size(); ++chars) {
        const std::size_t length = utf8_length(shown, k, code);
        k += length ? length : 1;
    }
    return chars;
}

// Bin i's column, its left edge at x and its bars standing on base.
std::string bin_group(const instance& inst, const instance_names& names, const packing& p,
                      std::int64_t i, double x, double base, const double scale[2],
                      std::size_t name_chars) {
    const bool used = p.used[i - 1];
    const std::string name = xml_text(names.bins[i - 1]);
    const std::string load1 = int128_decimal(p.load1[i - 1]);
    const std::string load2 = int128_decimal(p.load2[i - 1]);
    std::string out = std::string("<g class=\"bin ") + (used ? "used" : "unused") +
                      "\" data-name=\"" + name + "\" data-load1=\"" + load1 + "\" data-load2=\"" +
                      load2 + "\">\n<title>" + name + (used ? "" : " (not used)") + ": " + load1 +
                      "/" + std::to_string(bin_at(inst, i).capacity1) + unit(names, 0) + ", " +
                      load2 + "/" + std::to_string(bin_at(inst, i).capacity2) + unit(names, 1) +
                      "</title>\n";
    // Under the bars: each load against its capacity, whether the bin is
    // used, and the name, turned upright so that no two run into each
    // other, shortened past name_chars (the title holds it whole).
    const double name_x = x + bar_width + bar_gap / 2 + 3.5, name_y = base + loads_height;
    out += "<text class=\"name\" text-anchor=\"end\" transform=\"rotate(-90 " + number(name_x) +
           " " + number(name_y) + ")\" x=\"" + number(name_x) + "\" y=\"" + number(name_y) + "\">" +
           label_text(names.bins[i - 1], name_chars) + "</text>\n";
    const std::string loads[2] = {load1 + "/" + std::to_string(bin_at(inst, i).capacity1),
                                  load2 + "/" + std::to_string(bin_at(inst, i).capacity2)};
    for (int r = 0; r < 2; ++r) {
        out += "<text class=\"loads\" data-resource=\"" + std::to_string(r + 1) + "\" x=\"" +
               number(x) + "\" y=\"" + number(base + 11 + 9 * r) + "\"";
        // A long one is squeezed into the column.
        if (loads[r].size() * label_char_width > loads_width)
            out += " textLength=\"" + number(loads_width) + "\" lengthAdjust=\"spacingAndGlyphs\"";
        out += ">" + loads[r] + "</text>\n";
    }
    if (!used)
        out += "<text class=\"unused-mark\" x=\"" + number(x) + "\" y=\"" + number(base + 30) +
               "\">unused</text>\n";
    draw_bar(out, inst, names, p, i, x, base, 1, scale[0]);
    draw_bar(out, inst, names, p, i, x, base, 2, scale[1]);
    return out + "</g>\n";
}

// The elements that svg opens; names are escaped, so every "<" but those of
// closing tags opens one.
std::size_t element_count(const std::string& svg) {
    std::size_t count = 0;
    for (std::size_t k = 0; k + 1 < svg.size(); ++k) count += svg[k] == '<' && svg[k + 1] != '/';
    return count;
}

} // namespace

namespace {

// The drawing's plan, made before its first byte is written: its texts, its
// scales, the bins it draws and its size.
struct drawing_plan {
    std::string heading;     // the caption, and how many bins are drawn where not all are
    std::string legend;      // which bar is which resource
    std::string unused_line; // the bins left out, unused and empty, or ""
    // One scale per resource: the tallest bar, a capacity or a stack of
    // items, is bar_height high.
    double scale[2] = {1, 1};
    std::size_t listed_count = 0, drawn_count = 0;
    std::int64_t last_drawn = 0; // the last bin drawn, 0 for none
    std::size_t name_chars = 1;  // the longest name under a column drawn, in characters
    double row_height = 0;
    std::size_t per_row = 1, rows = 0;
    double top = 0; // where the first row starts, under the caption and its lines
    double width = 0, height = 0;
};

// The listed bins, and the scale of each resource.
void measure_bins(const instance& inst, const packing& p, drawing_plan& plan) {
    __int128 tallest[2] = {1, 1};
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        if (!listed(p, i)) continue;
        ++plan.listed_count;
        __int128 stacked[2] = {0, 0};
        for (std::int64_t k = p.first[i - 1]; k < p.first[i]; ++k) {
            const item_record d = item_at(inst, p.items[k]);
            stacked[0] += std::max<std::int64_t>(d.demand1, 0);
            stacked[1] += std::max<std::int64_t>(d.demand2, 0);
        }
        tallest[0] = std::max({tallest[0], stacked[0], __int128(bin_at(inst, i).capacity1)});
        tallest[1] = std::max({tallest[1], stacked[1], __int128(bin_at(inst, i).capacity2)});
    }
    plan.scale[0] = bar_height / static_cast<double>(tallest[0]);
    plan.scale[1] = bar_height / static_cast<double>(tallest[1]);
}

// As many bins, in order, as the element budget takes, and the names under
// the columns as long as the longest drawn.
void choose_drawn_bins(const instance& inst, const instance_names& names, const packing& p,
                       drawing_plan& plan) {
    std::size_t elements = 0;
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        if (!listed(p, i)) continue;
        elements += element_count(bin_group(inst, names, p, i, 0, 0, plan.scale, max_name_chars));
        if (elements > max_drawing_elements) break;
        ++plan.drawn_count;
        plan.last_drawn = i;
    }
    if (plan.drawn_count < plan.listed_count)
        plan.heading += "; the first " + std::to_string(plan.drawn_count) + " of " +
                        std::to_string(plan.listed_count) + " listed bins are drawn";
    for (std::int64_t i = 1; i <= plan.last_drawn; ++i)
        if (listed(p, i))
            plan.name_chars =
                std::max(plan.name_chars, std::min(shown_chars(names.bins[i - 1]), max_name_chars));
    const double label_height = loads_height + plan.name_chars * name_char_width + 8;
    plan.row_height = bar_height + label_height + 14;
}

// The bins left out, unused and empty: how many, and the first names; ""
// when there are none.
std::string unused_bins_line(const instance& inst, const instance_names& names, const packing& p,
                             std::size_t listed_count) {
    const std::int64_t unused_count = inst.bin_count - static_cast<std::int64_t>(listed_count);
    if (unused_count <= 0) return "";
    std::string line =
        std::to_string(unused_count) +
        (unused_count == 1 ? " bin unused, not drawn: " : " bins unused, not drawn: ");
    std::int64_t named = 0;
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        if (listed(p, i)) continue;
        std::string shown = shown_name(names.bins[i - 1]);
        if (prefix_bytes(shown, max_name_chars) < shown.size()) // cut as under a column
            shown = shown.substr(0, prefix_bytes(shown, max_name_chars - 1)) + "\u2026";
        if (named > 0 && line.size() + shown.size() + 2 > unused_line_chars) break;
        line += (named > 0 ? ", " : "") + shown;
        ++named;
    }
    if (named < unused_count) line += " and " + std::to_string(unused_count - named) + " more";
    return line;
}

// Up to max_columns rows of max_columns columns; more bins are laid out
// about as wide as tall. The caption, its lines and the notes set the
// least width.
void lay_out(drawing_plan& plan, const std::vector<std::string>& notes) {
    plan.per_row = std::max<std::size_t>(1, std::min(plan.drawn_count, max_columns));
    if (plan.drawn_count > max_columns * max_columns)
        plan.per_row = static_cast<std::size_t>(std::ceil(
            std::sqrt(static_cast<double>(plan.drawn_count) * plan.row_height / column_width)));
    plan.rows = (plan.drawn_count + plan.per_row - 1) / plan.per_row;
    double caption_width = std::max(7.5 * static_cast<double>(plan.heading.size()), // 14 px
                                    5.5 * static_cast<double>(plan.legend.size())); // 10 px
    for (const std::string& note : notes)
        caption_width = std::max(caption_width, 6.0 * static_cast<double>(note.size())); // 11 px
    caption_width = std::max(caption_width, 5.5 * static_cast<double>(plan.unused_line.size()));
    const double lines_under =
        static_cast<double>(notes.size() + (plan.unused_line.empty() ? 0 : 1));
    plan.top = caption_height + note_height * lines_under;
    plan.width = 2 * margin + std::max(plan.per_row * column_width, caption_width);
    plan.height = 2 * margin + plan.top + plan.rows * plan.row_height;
}

// The document up to the first bin: its size, its style, the caption, the
// legend, the unused bins and the notes.
std::string drawing_head(const drawing_plan& plan, const std::vector<std::string>& notes) {
    // A larger drawing keeps its layout and is shown smaller.
    const double shown = std::min(1.0, max_drawing_side / std::max(plan.width, plan.height));
    const double shown_width = std::floor(plan.width * shown * 100) / 100;
    const double shown_height = std::floor(plan.height * shown * 100) / 100;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      number(shown_width) + "\" height=\"" + number(shown_height) +
                      "\" viewBox=\"0 0 " + number(plan.width) + " " + number(plan.height) +
                      "\" font-family=\"sans-serif\">\n";
    out += "<title>" + xml_text(plan.heading) + "</title>\n";
    out += "<style>"
           ".capacity{fill:#f4f4f4;stroke:#333;stroke-width:1}"
           ".unused .capacity{fill:#fff;stroke:#999;stroke-dasharray:3 2}"
           ".item{stroke:#fff;stroke-width:0.5}"
           ".merged{stroke:none}"
           ".mark{stroke:#333}"
           ".name{font-size:10px;fill:#222}"
           ".loads{font-size:8px;fill:#444}"
           ".label text{fill:#111}"
           ".unused .name{fill:#888;font-style:italic}"
           ".unused-mark{font-size:8px;fill:#888;font-style:italic}"
           ".slack{fill:#d8efd3;stroke:none}"
           "</style>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out += "<text x=\"" + number(margin) + "\" y=\"" + number(margin + 14) +
           "\" font-size=\"14\">" + xml_text(plan.heading) + "</text>\n";
    out += "<text x=\"" + number(margin) + "\" y=\"" + number(margin + 28) +
           "\" font-size=\"10\" fill=\"#555\">" + xml_text(plan.legend) + "</text>\n";
    double y = margin + caption_height;
    if (!plan.unused_line.empty()) {
        out += "<text class=\"unused-bins\" x=\"" + number(margin) + "\" y=\"" + number(y) +
               "\" font-size=\"10\" fill=\"#555\">" + xml_text(plan.unused_line) + "</text>\n";
        y += note_height;
    }
    for (const std::string& note : notes) {
        out += "<text class=\"note\" x=\"" + number(margin) + "\" y=\"" + number(y) +
               "\" font-size=\"11\" fill=\"#a33\">" + xml_text(note) + "</text>\n";
        y += note_height;
    }
    return out;
}

} // namespace

void write_svg(byte_sink& w, const instance& inst, const instance_names& names, const packing& p,
               const std::string& caption, const std::vector<std::string>& notes) {
    drawing_plan plan;
    plan.heading = caption;
    measure_bins(inst, p, plan);
    choose_drawn_bins(inst, names, p, plan);
    plan.unused_line = unused_bins_line(inst, names, p, plan.listed_count);
    plan.legend = "per bin: " + resource_noun(names, 0) + " left, " + resource_noun(names, 1) +
                  " right; bars as tall as the capacities, items stacked in input order, what is "
                  "free above them in green";
    lay_out(plan, notes);
    put_string(w, drawing_head(plan, notes));
    std::size_t k = 0;
    for (std::int64_t i = 1; i <= plan.last_drawn; ++i) {
        if (!listed(p, i)) continue;
        if (w.error != 0) return; // a failed write ends the run
        const double x = margin + (k % plan.per_row) * column_width;
        const double base = margin + plan.top + (k / plan.per_row) * plan.row_height + bar_height;
        ++k;
        put_string(w, bin_group(inst, names, p, i, x, base, plan.scale, plan.name_chars));
    }
    put_string(w, "</svg>\n");
}

void write_svg_notice(byte_sink& w, const std::vector<std::string>& heading,
                      const std::vector<std::string>& lines) {
    constexpr double line_height = 16;
    std::size_t widest = 0;
    for (const std::string& line : heading) widest = std::max(widest, line.size());
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    const double width = 2 * margin + std::min(max_drawing_side - 2 * margin, 7.0 * widest);
    const double height = 2 * margin + line_height * (heading.size() + lines.size() + 1);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " +
                      number(width) + " " + number(height) + "\" font-family=\"sans-serif\">\n";
    out += "<title>" + xml_text(heading.empty() ? std::string() : heading[0]) + "</title>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    double y = margin + 14;
    for (const std::string& line : heading) {
        out += "<text class=\"heading\" x=\"" + number(margin) + "\" y=\"" + number(y) +
               "\" font-size=\"14\">" + xml_text(line) + "</text>\n";
        y += line_height;
    }
    y += line_height / 2;
    for (const std::string& line : lines) {
        out += "<text class=\"line\" x=\"" + number(margin) + "\" y=\"" + number(y) +
               "\" font-size=\"11\" fill=\"#555\">" + xml_text(line) + "</text>\n";
        y += line_height;
    }
    out += "</svg>\n";
    put_string(w, out);
}

void draw_verdict(byte_sink& w, const decode_input& in, const kept_report& kept, const verdict& v) {
    if (v.printed) {
        write_svg(w, in.inst, in.names, v.p,
                  verdict_summary(in, v) + (v.note.empty() ? "" : "; " + v.note) +
                      (v.first_fit_note.empty() ? "" : "; " + v.first_fit_note),
                  kept.lines);
        return;
    }
    std::vector<std::string> heading = {no_packing_heading(in.answer, v.malformed.empty()),
                                        bound_summary(v.proved.bound, in.names)};
    if (!v.malformed.empty()) heading.push_back(v.malformed);
    if (!v.hint.empty()) heading.push_back(v.hint);
    write_svg_notice(w, heading, kept.lines);
}
