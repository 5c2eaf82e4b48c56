// The OPB text forms as the writer puts them out.

#include <gtest/gtest.h>

#include "translate/opb_writer.hpp"

namespace {

// One term, its prefix formatted in place, its index from a counter.
void put_term(opb_writer& w, std::int64_t coefficient, bool negated, std::uint64_t variable) {
    decimal_counter index;
    counter_set(index, variable);
    term_run run = begin_run(w);
    run_room(w, run);
    run.pos += format_term_prefix(run.pos, coefficient, negated);
    run.pos += counter_copy(run.pos, index);
    end_run(w, run);
}

TEST(writer, text_forms) {
    std::string out;
    opb_writer w;
    open_writer(w, &out);
    write_header(w, 8, 12);
    begin_objective(w);
    put_term(w, 1, false, 1);
    end_objective(w);
    put_term(w, 0, false, 3);
    decimal_counter index;
    counter_set(index, 5);
    char prefix[prefix_copy_chars] = {};
    term_run run = begin_run(w);
    run_term(run, prefix, format_term_prefix(prefix, 0, true), index);
    counter_set(index, 3);
    run_term(run, prefix, format_term_prefix(prefix, -4, true), index);
    end_run(w, run);
    put_term(w, INT64_MIN, false, INT64_MAX);
    end_constraint(w, -1);
    end_constraint(w, static_cast<__int128>(INT64_MAX) * 3);
    begin_objective(w);
    end_objective(w);
    ASSERT_TRUE(close_writer(w));
    EXPECT_EQ(out, "* #variable= 8 #constraint= 12\n"
                   "min: +1 x1 ;\n"
                   "+0 x3 +0 ~x5 -4 ~x3 -9223372036854775808 x9223372036854775807 >= -1;\n"
                   ">= 27670116110564327421;\n"
                   "min: ;\n");
    EXPECT_EQ(w.constraint_count, 2);
}

TEST(writer, keeps_text_whole_across_many_buffers) {
    // Enough terms to fill the buffer several times over; every byte must
    // arrive once and in order.
    std::string out;
    opb_writer w;
    open_writer(w, &out);
    std::string expected;
    decimal_counter index;
    counter_set(index, 1);
    term_run run = begin_run(w);
    for (std::int64_t k = 1; k <= 300000; ++k) {
        run_room(w, run);
        run.pos += format_term_prefix(run.pos, k, false);
        run.pos += counter_copy(run.pos, index);
        counter_increment(index);
        expected += "+" + std::to_string(k) + " x" + std::to_string(k) + " ";
        if (k % 1000 == 0) {
            char end[max_end_chars] = {};
            run_constraint_end(w, run, end, format_constraint_end(end, k));
            expected += ">= " + std::to_string(k) + ";\n";
        }
    }
    end_run(w, run);
    end_constraint(w, 0);
    expected += ">= 0;\n";
    ASSERT_TRUE(close_writer(w));
    EXPECT_GT(expected.size(), 3 * sink_buffer_size);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(w.constraint_count, 301);
}

} // namespace
