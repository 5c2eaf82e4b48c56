// Whole runs of the built program against fixture files: the exact model on
// standard output, the size line alone on standard error and before the
// model, exit status 0.

#include <gtest/gtest.h>

#include "run_program.hpp"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(FIXTURE_DIR) + "/" + name);
}

std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n') + 1);
}

void expect_model(const std::string& input, const std::string& expected,
                  const std::vector<std::string>& args = {}) {
    run_result r = run_program(PACK2OPB_BIN, args, input);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, first_line(expected));
    // With both streams in one file, the size line must come first.
    run_result merged = run_program(PACK2OPB_BIN, args, input, true);
    EXPECT_EQ(merged.out, first_line(expected) + expected);
}

class golden : public testing::TestWithParam<const char*> {};

TEST_P(golden, model_matches_fixture) {
    std::string name = GetParam();
    expect_model(fixture(name + ".in"), fixture(name + ".opb"));
}

INSTANTIATE_TEST_SUITE_P(fixtures, golden,
                         testing::Values("complete_run", "no_bins_no_items", "no_items",
                                         "one_bin_two_items", "no_bins", "three_bins_two_items",
                                         "digit_name", "signs_and_zeros", "number_then_name",
                                         "negative_weights", "totals_beyond_64_bits"));

// Layouts of the complete run that must read the same.
TEST(golden, layouts_of_one_instance_give_one_model) {
    const std::string expected = fixture("complete_run.opb");
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"one line", "2 bin1 10 20 bin2 10 20 3 item1 4 8 item2 5 6 item3 3 9"},
        {"CRLF line ends", "2\r\nbin1 10 20\r\nbin2 10 20\r\n3\r\nitem1 4 8\r\nitem2 5 6\r\n"
                           "item3 3 9\r\n"},
        {"blank lines, tabs, vertical tabs, form feeds",
         "\n\n 2\t\t\nbin1\t10  20\n\n\vbin2 10\f20\n3\nitem1 4 8\n  \nitem2 5 6\nitem3 3 9"},
        {"text after the last item", fixture("complete_run.in") + "garbage 1 2 3\n\x01\xff"},
        {"no line feed at the end",
         "2\nbin1 10 20\nbin2 10 20\n3\nitem1 4 8\nitem2 5 6\nitem3 3 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_model(c.input, expected);
    }
}

TEST(golden, arguments_change_nothing) {
    expect_model(fixture("complete_run.in"), fixture("complete_run.opb"),
                 {"--help", "-x", "/nonexistent", ""});
}

} // namespace
