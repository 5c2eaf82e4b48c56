// The tests' strict OPB reader must refuse what a solver would refuse, or
// the end-to-end checks prove nothing.

#include <gtest/gtest.h>

#include "model_check.hpp"

namespace {

// Size line put before most of the texts below. It declares two variables and one constraint, so a
// body added to it has to agree: x2 is the highest variable it may name, and an objective doesn't
// count as a constraint.
const std::string header = "* #variable= 2 #constraint= 1\n";

TEST(strict_reader, accepts_the_model_grammar) {
    opb_model model;
    std::string error;
    // The closing comment line repeats the size line and must be accepted after the last
    // constraint.
    ASSERT_TRUE(parse_opb(header + "min: +1 x1 ;\n+3 ~x2 -4 x1 >= -27670116110564327424;\n" +
                              "* #variable= 2 #constraint= 1\n",
                          false, model, error))
        << error;
    // Asserted, not expected, because the checks below index rows[0].
    ASSERT_EQ(model.rows.size(), 1u);
    // Terms keep their written order: ~x2 is term 0, -4 x1 is term 1.
    EXPECT_EQ(model.rows[0].terms[1].coefficient, -4);
    EXPECT_TRUE(model.rows[0].terms[0].negated);
    // The right side is -1.5 times 2^64, below the 64-bit minimum, so a reader that narrowed it
    // would fail here.
    EXPECT_EQ(int128_text(model.rows[0].rhs), "-27670116110564327424");
    EXPECT_EQ(model.closing_line, "* #variable= 2 #constraint= 1");
}

TEST(strict_reader, takes_constraints_without_terms_only_when_told) {
    const std::string no_bins = "* #variable= 0 #constraint= 2\nmin: ;\n>= 0;\n>= -1;\n";
    opb_model model;
    std::string error;
    // The same text goes in twice, so only the flag can decide the outcome.
    EXPECT_TRUE(parse_opb(no_bins, true, model, error)) << error;
    EXPECT_FALSE(parse_opb(no_bins, false, model, error));
}

// Counts are checked too: x2 under one declared variable is refused, as is one constraint where
// two are declared.
TEST(strict_reader, refuses_everything_else) {
    const struct {
        const char* name;
        std::string text;
        bool allow_empty;
    } cases[] = {
        {"a plus before a minus", header + "+-4 ~x2 +1 x1 >= 0;\n", false},
        {"two blanks", header + "+4  x2 +1 x1 >= 0;\n", false},
        {"no blank after a term", header + "+4 x2 +1 x1>= 0;\n", false},
        {"no semicolon", header + "+4 x2 +1 x1 >= 0\n", false},
        {"another relation", header + "+4 x2 +1 x1 <= 0;\n", false},
        {"a variable zero", header + "+4 x0 +1 x2 >= 0;\n", false},
        {"a literal without x", header + "+4 ~2 +1 x1 >= 0;\n", false},
        {"too few variables declared", "* #variable= 1 #constraint= 1\n+1 x2 >= 0;\n", false},
        {"too many constraints declared", "* #variable= 2 #constraint= 2\n+1 x2 >= 0;\n", false},
        {"no size line", "+1 x2 +1 x1 >= 0;\n", false},
        {"a constraint without terms", header + "+1 x2 >= 0;\n>= 0;\n", false},
        {"no line feed at the end", header + "+1 x2 >= 0;", false},
        {"an objective after a constraint", header + "+1 x2 >= 0;\nmin: +1 x1 ;\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a message left by an earlier refusal can't satisfy the check
        // that error is filled.
        opb_model model;
        std::string error;
        EXPECT_FALSE(parse_opb(c.text, c.allow_empty, model, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
