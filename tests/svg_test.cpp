// What a planner reads in the drawing: names that never run into each
// other, the unused bins, the resources' names and what each bin has free.
// And a drawing beyond what viewers draw: past a million elements, or 32767
// pixels on a side (rsvg-convert's limits). The bins drawn are as many as
// fit, which the heading says; a drawing still too large keeps its layout in
// its viewBox and is given a size that fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "decode/report.hpp"
#include "decode/svg.hpp"
#include "instance_text.hpp"

namespace {

double attribute(const std::string& element, const std::string& name) {
    const std::size_t at = element.find(" " + name + "=\"");
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? 0 : std::stod(element.substr(at + name.size() + 3));
}

TEST(svg, a_drawing_beyond_what_viewers_draw_is_cut_and_scaled_to_fit) {
    // 200000 used bins that hold nothing: eleven elements each (the group,
    // its title, two bars, what is free in each with its title, the name and
    // two loads), so that the budget takes 81818 of them, laid out, under
    // names of 24 characters, more than 32767 px on a side.
    const int n = 200000;
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) text += "b 1 1\n";
    const instance inst = read_text(text + "0\n");
    instance_names names;
    names.bins.assign(n, std::string(24, 'b'));
    packing p;
    p.used.assign(n, 1);
    report silent;
    ASSERT_EQ(check_packing(inst, names, p, silent), 0);
    list_contents(inst, p);

    std::string drawing;
    byte_sink w;
    open_sink(w, &drawing);
    write_svg(w, inst, names, p, "200000 of 200000 bins used", {});
    flush_sink(w);
    EXPECT_EQ(drawing.substr(drawing.size() - 7), "</svg>\n");
    // Elements open with "<" and a name; names in the text are escaped.
    std::size_t elements = 0, groups = 0;
    for (std::size_t k = 0; k + 1 < drawing.size(); ++k) {
        if (drawing[k] != '<' || drawing[k + 1] == '/' || drawing[k + 1] == '?') continue;
        ++elements;
        groups += drawing.compare(k, 3, "<g ") == 0;
    }
    EXPECT_LT(elements, 1000000u);
    EXPECT_EQ(groups, 81818u);
    EXPECT_NE(drawing.find("<title>200000 of 200000 bins used; the first 81818 of 200000 listed "
                           "bins are drawn</title>"),
              std::string::npos);

    const std::string svg = drawing.substr(drawing.find("<svg"), 200);
    const double width = attribute(svg, "width"), height = attribute(svg, "height");
    double box_width = 0, box_height = 0;
    ASSERT_EQ(std::sscanf(svg.substr(svg.find("viewBox=\"") + 9).c_str(), "0 0 %lf %lf", &box_width,
                          &box_height),
              2);
    EXPECT_LE(std::max(width, height), max_drawing_side);
    EXPECT_GT(std::max(width, height), max_drawing_side - 1);
    EXPECT_GT(std::max(box_width, box_height), max_drawing_side);
    EXPECT_NEAR(width / height, box_width / box_height, 0.001);
    EXPECT_LT(std::max(box_width, box_height), 2 * std::min(box_width, box_height));
}

// The drawing of a packing whose items are placed as given, bin by bin.
std::string drawing_of(const instance& inst, const instance_names& names,
                       const std::vector<std::int64_t>& bin_of_item) {
    packing p;
    p.used.assign(static_cast<std::size_t>(inst.bin_count), 0);
    for (std::int64_t b : bin_of_item) p.used[b - 1] = 1;
    p.bin_of = bin_of_item;
    report silent;
    EXPECT_EQ(check_packing(inst, names, p, silent), 0);
    list_contents(inst, p);
    std::string drawing;
    byte_sink w;
    open_sink(w, &drawing);
    write_svg(w, inst, names, p, "caption", {});
    flush_sink(w);
    return drawing;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(svg, names_turned_the_unused_said_what_is_free_shown) {
    // Four bins of names longer than a column, two of them unused and empty;
    // a bin of 10 and 20 holds items of (4, 8) and (5, 6), another (10, 3).
    const instance inst = read_text("4\nb 10 20\nc 10 20\nd 5 5\ne 5 5\n3\ni 4 8\nj 5 6\nk 10 3\n");
    instance_names names;
    names.bins = {"rack1-server-with-a-long-name-01", "rack1-server-with-a-long-name-02",
                  "spare<1>", "spare2-with-a-name-too-long-for-a-line" + std::string(200, 'x')};
    names.items = {"i", "j", "k"};
    const std::string drawing = drawing_of(inst, names, {1, 1, 2});
    // Each name turned upright under its column, cut to 24 characters with
    // an ellipsis, and whole in the column's title.
    EXPECT_EQ(count_of(drawing, "text-anchor=\"end\" transform=\"rotate(-90 "), 2u);
    EXPECT_NE(drawing.find(">rack1-server-with-a-lon\u2026</text>"), std::string::npos);
    EXPECT_NE(drawing.find("<title>rack1-server-with-a-long-name-01: 9/10, 14/20</title>"),
              std::string::npos);
    // The unused bins, by name.
    EXPECT_NE(
        drawing.find(
            ">2 bins unused, not drawn: spare&lt;1&gt;, spare2-with-a-name-too-\u2026</text>"),
        std::string::npos)
        << drawing.substr(drawing.find("unused-bins"), 200);
    // What each used bin has free, per resource, from its load to its
    // capacity; none where a load fills it.
    EXPECT_NE(drawing.find("class=\"slack\" data-resource=\"1\" data-slack=\"1\""),
              std::string::npos);
    EXPECT_NE(drawing.find("class=\"slack\" data-resource=\"2\" data-slack=\"6\""),
              std::string::npos);
    EXPECT_NE(drawing.find("<title>6 of second resource free</title>"), std::string::npos);
    EXPECT_EQ(count_of(drawing, "class=\"slack\""), 3u); // bin c's first load is 10 of 10
    EXPECT_NE(drawing.find("per bin: first resource left, second resource right"),
              std::string::npos);

    // Named resources, in the legend, the titles and the loads.
    names.resources[0] = "cores";
    names.resources[1] = "memory & more";
    names.resources_named = true;
    const std::string named = drawing_of(inst, names, {1, 1, 2});
    EXPECT_NE(named.find("per bin: cores left, memory &amp; more right"), std::string::npos);
    EXPECT_NE(named.find("<title>6 of memory &amp; more free</title>"), std::string::npos);
    EXPECT_NE(named.find("<title>i: 4 of cores</title>"), std::string::npos);
    EXPECT_NE(named.find(": 9/10 cores, 14/20 memory &amp; more</title>"), std::string::npos);

    // All bins used: nothing said of unused ones.
    EXPECT_EQ(drawing_of(read_text("1\nb 10 20\n1\ni 4 8\n"),
                         instance_names{{"b"}, {"i"}, {"first", "second"}, false, 0, ""}, {1})
                  .find("class=\"unused-bins\""),
              std::string::npos);
    EXPECT_NE(drawing.find("class=\"unused-bins\""), std::string::npos);
}
