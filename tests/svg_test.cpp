// A drawing beyond what viewers draw: past a million elements, or 32767
// pixels on a side (rsvg-convert's limits). The bins drawn are as many as
// fit, which the heading says; a drawing still too large keeps its layout in
// its viewBox and is given a size that fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "decode/svg.hpp"
#include "instance_text.hpp"

namespace {

double attribute(const std::string& element, const std::string& name) {
    const std::size_t at = element.find(" " + name + "=\"");
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? 0 : std::stod(element.substr(at + name.size() + 3));
}

TEST(svg, a_drawing_beyond_what_viewers_draw_is_cut_and_scaled_to_fit) {
    // 200000 used bins that hold nothing: seven elements each (the group, its
    // title, two bars, the name and two loads), so that the budget takes
    // 128571 of them, laid out more than 32767 px on a side.
    const int n = 200000;
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) text += "b 1 1\n";
    const instance inst = read_text(text + "0\n");
    instance_names names;
    names.bins.assign(n, "b");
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
    EXPECT_EQ(groups, 128571u);
    EXPECT_NE(drawing.find("<title>200000 of 200000 bins used; the first 128571 of 200000 listed "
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

} // namespace
