/*
 * Builds the SVG text of a packing in one string. svg_output makes two passes over the bins: the
 * first picks those to list and finds the tallest bar of each resource, the second places a column
 * for each and has draw_bar add its two bars. The scales and the page size depend on the whole
 * first pass, so nothing is written before it ends. Names and the caption go through xml_text,
 * which shares utf8_length with label_text so that both step through a string in the same way.
 */
#include "svg.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "decimal.hpp"

namespace {

// The drawing's measures, in pixels.
constexpr double bar_height = 160; // the tallest bar of each resource
constexpr double bar_width = 12;
constexpr double bar_gap = 3;     // between a column's two bars
constexpr double mark_height = 2; // an item of no positive demand
// 2 * 12 + 3 + 16 = 43 pixels from one column to the next, the last 16 being the space between
// bins.
constexpr double column_width = 2 * bar_width + bar_gap + 16;
constexpr double margin = 12;
constexpr double caption_height = 44; // the caption and the legend
constexpr double label_height = 30;   // under each row of columns, for the names
constexpr double row_height = bar_height + label_height + 14;
constexpr std::size_t max_columns = 24; // per row; more bins wrap into further rows
constexpr std::size_t max_label_chars = 9;

const char legend[] = "per bin: first resource left, second right; bars as tall as the "
                      "capacities, items stacked in input order";

// Colours for the items, by input position, so that neighbours differ.
const char* const palette[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948",
                               "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac", "#86bcb6", "#d37295"};

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Loads are 128-bit sums, which std::to_string does not take; the length is passed along, so text
// needs no terminator.
std::string exact(__int128 v) {
    char text[max_i128_chars];
    return std::string(text, format_i128(text, v));
}

// The length of the well-formed UTF-8 sequence at s[k], or 0.
std::size_t utf8_length(const std::string& s, std::size_t k, std::uint32_t& code) {
    // code is meaningful only when the result is not 0: a failure may leave it untouched or half
    // built. The caller must ensure k < s.size().
    const unsigned char c = static_cast<unsigned char>(s[k]);
    std::size_t length;
    std::uint32_t min;
    if (c < 0x80) {
        // ASCII bytes stand for themselves.
        code = c;
        return 1;
    } else if (c >= 0xc2 && c <= 0xdf) {
        length = 2, min = 0x80, code = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3, min = 0x800, code = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4, min = 0x10000, code = c & 0x07;
    } else {
        // Continuation bytes, and lead bytes that can start no valid sequence, end up here.
        return 0;
    }
    // A sequence cut off by the end of the string is malformed, and this test also keeps the loop
    // below from reading past the end.
    if (k + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char t = static_cast<unsigned char>(s[k + i]);
        if ((t & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: for c3 a9, code starts as 3 and becomes 3 << 6 |
        // 0x29 = 0xe9.
        code = code << 6 | (t & 0x3f);
    }
    // The bytes may have the right shape and still be invalid: e0 80 80 decodes to 0, below its
    // min of 0x800, and f4 90 80 80 decodes to 0x110000, past the last code point. Surrogates are
    // refused as well.
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

// No upper bound is tested, since utf8_length has already refused codes above 0x10ffff.
bool xml_allows(std::uint32_t code) {
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) ||
           (code >= 0xe000 && code <= 0xfffd) || code >= 0x10000;
}

// At most max_label_chars characters of name, with "…" when it is longer.
std::string label_text(const std::string& name) {
    std::size_t k = 0, chars = 0;
    std::uint32_t code;
    // k counts bytes and chars counts characters, so the cut never falls inside a well-formed
    // sequence. A malformed byte counts as one character, just as xml_text shows it as one.
    while (k < name.size() && chars < max_label_chars) {
        std::size_t length = utf8_length(name, k, code);
        k += length ? length : 1;
        ++chars;
    }
    // The cut is made on the raw name and the escaping comes after it, so an entity such as &amp;
    // cannot be split. A name of 9 characters stays whole; one of 10 keeps its first 9 and gains
    // the ellipsis.
    return k < name.size() ? xml_text(name.substr(0, k)) + "\u2026" : xml_text(name);
}

struct column {
    std::int64_t bin; // 1-based
    double x, base;   // left edge, and the line the bars stand on
};

void draw_bar(std::string& out, const instance& inst, const instance_names& names,
              const bin_content& bin, const column& c, int resource, double scale) {
    const std::int64_t capacity =
        resource == 1 ? bin_at(inst, c.bin).capacity1 : bin_at(inst, c.bin).capacity2;
    // Resource 1 stands at the column's left edge, resource 2 is 12 + 3 = 15 pixels further right.
    const double x = c.x + (resource - 1) * (bar_width + bar_gap);
    // A negative capacity is drawn with height 0, as SVG allows no negative height, while
    // data-capacity keeps the real value.
    const double height = std::max<double>(capacity, 0) * scale;
    out += "<rect class=\"capacity\" data-resource=\"" + std::to_string(resource) +
           "\" data-capacity=\"" + std::to_string(capacity) + "\" x=\"" + number(x) + "\" y=\"" +
           number(c.base - height) + "\" width=\"" + number(bar_width) + "\" height=\"" +
           number(height) + "\"/>\n";
    // Items with a positive demand of this resource, from the bottom up.
    double top = c.base;
    for (std::int64_t j : bin.items) {
        const item_record d = item_at(inst, j);
        const std::int64_t demand = resource == 1 ? d.demand1 : d.demand2;
        // An item of no positive demand takes no room; a thin mark on the
        // stack still shows it.
        const bool mark = demand <= 0;
        const double piece = mark ? mark_height : static_cast<double>(demand) * scale;
        // y grows downwards in SVG, so stacking upwards subtracts. At a scale of 1.6, a demand of
        // 25 on a base of 216 gives a piece of 40 and moves top to 176. A mark leaves top alone,
        // so the next item starts at the same height and marks in a row coincide.
        if (!mark) top -= piece;
        out += std::string("<rect class=\"item") + (mark ? " mark" : "") + "\" data-resource=\"" +
               std::to_string(resource) + "\" data-demand=\"" + std::to_string(demand) + "\" x=\"" +
               number(x) + "\" y=\"" + number(mark ? top - piece : top) + "\" width=\"" +
               number(bar_width) + "\" height=\"" + number(piece) + "\" fill=\"" +
               palette[(j - 1) % (sizeof palette / sizeof *palette)] + "\"><title>" +
               xml_text(names.items[j - 1]) + ": " + std::to_string(demand) +
               (resource == 1 ? " of the first resource" : " of the second resource") +
               "</title></rect>\n";
    }
}

} // namespace

std::string xml_text(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        // Set to 0 because utf8_length may return without writing it.
        std::uint32_t code = 0;
        std::size_t length = utf8_length(text, k, code);
        // A malformed byte is skipped alone, so reading resumes at the next byte; a well-formed
        // but disallowed character is skipped whole and gives a single U+FFFD.
        if (length == 0 || !xml_allows(code)) {
            out += "\ufffd";
            k += length ? length : 1;
            continue;
        }
        // Testing one byte is enough: the cases are all ASCII, and the lead byte of a longer
        // sequence is 0xc2 or more, so such a sequence reaches default and is copied whole.
        switch (text[k]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out.append(text, k, length);
        }
        k += length;
    }
    return out;
}

std::string svg_output(const instance& inst, const instance_names& names, const packing& p,
                       const std::string& caption) {
    // The listed bins, and one scale per resource: the tallest bar, a
    // capacity or a stack of items, is bar_height high.
    std::vector<std::int64_t> listed;
    // Starting from 1 keeps the divisions for scale away from zero when no bin is listed or the
    // capacities and demands are all 0.
    __int128 tallest[2] = {1, 1};
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        const bin_content& bin = p.bins[i - 1];
        // A bin that is not used but holds items is still listed, so that a faulty packing can be
        // seen.
        if (!bin.used && bin.items.empty()) continue;
        listed.push_back(i);
        __int128 stacked[2] = {0, 0};
        for (std::int64_t j : bin.items) {
            // Negative demands count as 0, matching draw_bar, where they do not move the stack. If
            // the two differed, a stack could rise above bar_height.
            stacked[0] += std::max<std::int64_t>(item_at(inst, j).demand1, 0);
            stacked[1] += std::max<std::int64_t>(item_at(inst, j).demand2, 0);
        }
        tallest[0] = std::max({tallest[0], stacked[0], __int128(bin_at(inst, i).capacity1)});
        tallest[1] = std::max({tallest[1], stacked[1], __int128(bin_at(inst, i).capacity2)});
    }
    // If the largest capacity is 100 and the highest stack 120, the scale is 160 / 120: the stack
    // is 160 high and the capacity bar 133.33, so an overload shows above its bar.
    const double scale[2] = {bar_height / static_cast<double>(tallest[0]),
                             bar_height / static_cast<double>(tallest[1])};

    // At least 1, because per_row is a divisor below even when no bin is listed; rows is then 0.
    const std::size_t per_row = std::max<std::size_t>(1, std::min(listed.size(), max_columns));
    // Rounds up: 50 bins at 24 per row give (50 + 23) / 24 = 3 rows.
    const std::size_t rows = (listed.size() + per_row - 1) / per_row;
    // An estimate from bytes rather than characters, so a caption with multi-byte characters
    // reserves more width than its length suggests. The - 1 drops the legend's terminator.
    const double caption_width = std::max(7.5 * static_cast<double>(caption.size()),     // 14 px
                                          5.5 * static_cast<double>(sizeof legend - 1)); // 10 px
    const double width = 2 * margin + std::max(per_row * column_width, caption_width);
    const double height = 2 * margin + caption_height + rows * row_height;

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " +
                      number(width) + " " + number(height) + "\" font-family=\"sans-serif\">\n";
    out += "<title>" + xml_text(caption) + "</title>\n";
    out += "<style>"
           ".capacity{fill:#f4f4f4;stroke:#333;stroke-width:1}"
           ".unused .capacity{fill:#fff;stroke:#999;stroke-dasharray:3 2}"
           ".item{stroke:#fff;stroke-width:0.5}"
           ".mark{stroke:#333}"
           ".name{font-size:10px;fill:#222}"
           ".unused .name{fill:#888;font-style:italic}"
           "</style>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out += "<text x=\"" + number(margin) + "\" y=\"" + number(margin + 14) +
           "\" font-size=\"14\">" + xml_text(caption) + "</text>\n";
    out += "<text x=\"" + number(margin) + "\" y=\"" + number(margin + 28) +
           "\" font-size=\"10\" fill=\"#555\">" + legend + "</text>\n";
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const std::int64_t i = listed[k];
        const bin_content& bin = p.bins[i - 1];
        // For k = 25 with 24 per row, the column is 1 and the row 1: x = 12 + 43 = 55 and base =
        // 12 + 44 + 204 + 160 = 420.
        const column c{i, margin + (k % per_row) * column_width,
                       margin + caption_height + (k / per_row) * row_height + bar_height};
        // Escaped once for both uses below, the data-name attribute and the title; xml_text
        // escapes quotes too, so it fits either place.
        const std::string name = xml_text(names.bins[i - 1]);
        // The class on the group is what the .unused rules in the style match, changing the bars
        // and names inside it.
        out += std::string("<g class=\"bin ") + (bin.used ? "used" : "unused") + "\" data-name=\"" +
               name + "\" data-load1=\"" + exact(bin.load1) + "\" data-load2=\"" +
               exact(bin.load2) + "\">\n<title>" + name + (bin.used ? "" : " (not used)") + ": " +
               exact(bin.load1) + "/" + std::to_string(bin_at(inst, i).capacity1) + ", " +
               exact(bin.load2) + "/" + std::to_string(bin_at(inst, i).capacity2) + "</title>\n";
        draw_bar(out, inst, names, bin, c, 1, scale[0]);
        draw_bar(out, inst, names, bin, c, 2, scale[1]);
        // label_text is given the raw name because it escapes its own result; passing name would
        // escape it twice.
        out += "<text class=\"name\" x=\"" + number(c.x) + "\" y=\"" + number(c.base + 13) + "\">" +
               label_text(names.bins[i - 1]) + "</text>\n";
        // The second line, at 25 below the base, still fits in the 30 pixels of label_height.
        if (!bin.used)
            out += "<text class=\"name\" x=\"" + number(c.x) + "\" y=\"" + number(c.base + 25) +
                   "\">unused</text>\n";
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}
