// The campaign's tables from records written here: each run's category by
// every rule on both sides, the cross-check of claims between solvers,
// runs.csv's cells, summary.txt's lines and the cactus plot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "campaign/cactus.hpp"
#include "campaign/categories.hpp"
#include "campaign/csv_cells.hpp"
#include "campaign/run_rows.hpp"
#include "campaign/tables.hpp"
#include "csv_table.hpp"
#include "io/shown_bytes.hpp"

namespace {

// A run that ended within its limit of 10 s with exit status 0, its answer
// decoded with the verdict and status given.
run_record ran(const std::string& instance, const std::string& solver, outcome verdict,
               const std::string& status, const std::string& bins, const std::string& wall) {
    run_record r;
    r.instance = instance;
    r.solver = solver;
    r.instance_file = "instances/" + instance + ".txt";
    r.time_limit_s = 10;
    r.wall_s = wall;
    // Set by hand, not worked out from wall: a run given "12.000" still counts as within its limit
    // of 10 s until the test clears this flag. A test of a late run therefore sets both, the flag
    // for the category and the time for the cells and the plot.
    r.within_limit = true;
    r.solver_exit = 0;
    r.verdict = verdict;
    // Stays 0 whatever the verdict, even for a malformed answer or a refused instance. A test that
    // reads the decoder_exit cell of such a run sets it itself. found_by is not touched here, so
    // it keeps the record's own default.
    r.decoder_exit = 0;
    r.status = status;
    r.bins_used = bins;
    return r;
}

// The cell of the column named in row k of the table (the heading is row 0).
std::string cell(const std::vector<std::vector<std::string>>& table, std::size_t k,
                 const std::string& column) {
    const auto& heading = table[0];
    const auto at = std::find(heading.begin(), heading.end(), column);
    EXPECT_NE(at, heading.end()) << column;
    const std::size_t c = static_cast<std::size_t>(at - heading.begin());
    return k < table.size() && c < table[k].size() ? table[k][c] : "<none>";
}

bool is_utf8(const std::string& text) {
    // The step is the length of the sequence just read, so the loop has no increment of its own:
    // "caf\xc3\xa9" takes steps of 1, 1, 1 and 2. An empty text passes without a step.
    for (std::size_t k = 0; k < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = utf8_length(text, k, code);
        // A length of 0 marks bytes that are no UTF-8. Returning here also keeps the loop from
        // standing at the same k for ever.
        if (length == 0) return false;
        k += length;
    }
    return true;
}

bool is_number(const std::string& text) {
    // strtod stops at once on an empty text, at its closing null, so the test below would take it
    // for a number.
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // Both halves are needed. strtod must have read the whole text, which refuses "-2+3" (it stops
    // at the plus) and a lone "-" (it reads nothing). The list of characters then refuses what
    // strtod takes besides plain decimals: "inf", "nan", hexadecimal, exponents and leading
    // blanks.
    return *end == '\0' && text.find_first_not_of("-.0123456789") == std::string::npos;
}

// The number in an SVG attribute, name="...", after position from.
double attribute(const std::string& svg, const std::string& name, std::size_t from = 0) {
    // The space before the name keeps "width" from matching inside "stroke-width", and the quote
    // after the equals sign keeps it from matching a longer name.
    const std::size_t at = svg.find(" " + name + "=\"", from);
    EXPECT_NE(at, std::string::npos) << name;
    // The 3 is for the space, the equals sign and the opening quote: for "width" the number begins
    // 8 characters after at. atof stops at the closing quote. A missing attribute gives -1, as the
    // EXPECT above does not end the test.
    return at == std::string::npos ? -1 : std::atof(svg.c_str() + at + name.size() + 3);
}

} // namespace

// Each row of the table becomes one record, put through category_of and optimal_of. The rows also
// fix which rule goes first: the time and memory limits come before the answer, so a valid proof
// past the limit is a timeout, and so is a late packing that breaks a rule, with "no" and not
// "wrong" in the optimal column.
TEST(campaign_categories, each_rule_decides_on_both_sides) {
    // The wording matters to the result. "nothing written, exit 0" and "values cut, exit 0" are
    // the same record but for the message, and the first is no answer while the second is a
    // harness fault. When the decoder's words change, these texts and the rule that reads them
    // must change together.
    const std::string empty = "runs/s/a/answer: the answer holds no solver output: no line of "
                              "kind s, o or v";
    // One message, three categories, by how the solver ended: killed at the limit it is a timeout,
    // ended by a signal (139) a crash, and with exit status 0 a harness fault, since nothing about
    // the solver's end explains the missing values.
    const std::string cut = "runs/s/a/answer: the answer has no status line and gives values "
                            "only up to x4 of the model's 12, leaving items in no bin: it may "
                            "have been cut short";
    // Here the status line was written but no values came with it. The solver ended with its usual
    // status for a solution, 10, so the run is neither a crash nor a missing answer but a harness
    // fault.
    const std::string valueless = "runs/s/a/answer: line 1: 's SATISFIABLE' claims a solution, "
                                  "but no 'v' line gives its values: were they turned off?";
    // The rows are filled in by position, and five bools stand side by side, so two of them
    // swapped would still compile: the order is within, killed, memout, by_bound, no_packing. Exit
    // statuses above 128 are 128 plus a signal: 137 is KILL (9), 139 a segmentation fault (11),
    // 143 TERM (15). 127 and 126 are the shell's for a command not found and one it cannot
    // execute.
    const struct {
        const char* what;
        outcome verdict;
        std::string status, bins, found_by;
        long exit;
        bool within, killed, memout, by_bound, no_packing;
        std::string message;
        bool beaten;
        category expected;
        const char* optimal;
    } cases[] = {
        // A packing of the solver's own, within the limit.
        {"proved and at the bound", outcome::valid, "OPTIMUM FOUND", "3", "", 30, true, false,
         false, true, false, "", false, category::optimal_proved, "both"},
        {"proved above the bound", outcome::valid, "OPTIMUM FOUND", "3", "", 30, true, false, false,
         false, false, "", false, category::optimal_proved, "proved"},
        {"at the bound, not proved", outcome::valid, "SATISFIABLE", "3", "", 10, true, false, false,
         true, false, "", false, category::optimal_by_bound, "bound"},
        {"neither", outcome::valid, "SATISFIABLE", "3", "", 10, true, false, false, false, false,
         "", false, category::feasible, "no"},
        {"values without a status line", outcome::valid, "", "3", "", 0, true, false, false, false,
         false, "", false, category::feasible, "no"},
        // The same past the limit, or stopped by it, or at the memory limit.
        {"proved, past the limit", outcome::valid, "OPTIMUM FOUND", "3", "", 30, false, false,
         false, true, false, "", false, category::timeout, "no"},
        {"proved on TERM, killed", outcome::valid, "OPTIMUM FOUND", "3", "", 143, false, true,
         false, true, false, "", false, category::timeout, "no"},
        {"at the bound, past the limit", outcome::valid, "SATISFIABLE", "3", "", 10, false, false,
         false, true, false, "", false, category::timeout, "no"},
        {"proved at the memory limit", outcome::valid, "OPTIMUM FOUND", "3", "", 137, true, false,
         true, true, false, "", false, category::memory_out, "no"},
        {"killed with no output", outcome::malformed, "", "", "", 137, false, true, false, false,
         false, empty, false, category::timeout, "no"},
        {"a v line cut by TERM", outcome::malformed, "", "", "", 143, false, true, false, false,
         false, cut, false, category::timeout, "no"},
        {"memory out with no output", outcome::malformed, "", "", "", 137, true, false, true, false,
         false, empty, false, category::memory_out, "no"},
        // Claims of no packing.
        {"no packing, claimed", outcome::no_solution, "UNSATISFIABLE", "", "", 20, true, false,
         false, false, true, "", false, category::infeasible_by_solver, "no"},
        {"no packing, claimed past the limit", outcome::no_solution, "UNSATISFIABLE", "", "", 20,
         false, false, false, false, true, "", false, category::timeout, "no"},
        {"no packing, proved by the decoder", outcome::no_solution, "UNKNOWN", "", "", 0, true,
         false, false, false, true, "", false, category::infeasible_by_decoder, "no"},
        // No answer, or a crash.
        {"unknown, a packing exists", outcome::no_solution, "UNKNOWN", "4", "pack2opb-decode", 0,
         true, false, false, true, false, "", false, category::no_answer, "no"},
        {"unknown at its own limit (clasp, 1)", outcome::no_solution, "UNKNOWN", "4",
         "pack2opb-decode", 1, true, false, false, false, false, "", false, category::no_answer,
         "no"},
        {"unknown, then a signal", outcome::no_solution, "UNKNOWN", "", "", 139, true, false, false,
         false, false, "", false, category::crash, "no"},
        {"nothing written, exit 0", outcome::malformed, "", "", "", 0, true, false, false, false,
         false, empty, false, category::no_answer, "no"},
        {"nothing written, a signal", outcome::malformed, "", "", "", 139, true, false, false,
         false, false, empty, false, category::crash, "no"},
        {"nothing written, exit 3", outcome::malformed, "", "", "", 3, true, false, false, false,
         false, empty, false, category::crash, "no"},
        {"nothing written, infeasible", outcome::malformed, "", "", "", 139, true, false, false,
         false, true, empty, false, category::crash, "no"},
        {"values cut by a signal", outcome::malformed, "", "", "", 139, true, false, false, false,
         false, cut, false, category::crash, "no"},
        // The harness's faults.
        {"values cut, exit 0", outcome::malformed, "", "", "", 0, true, false, false, false, false,
         cut, false, category::harness_fault, "no"},
        {"a solution claimed without values", outcome::malformed, "SATISFIABLE", "", "", 10, true,
         false, false, false, false, valueless, false, category::harness_fault, "no"},
        {"the solver not found", outcome::malformed, "", "", "", 127, true, false, false, false,
         false, empty, false, category::harness_fault, "no"},
        {"the solver not runnable", outcome::malformed, "", "", "", 126, true, false, false, false,
         false, empty, false, category::harness_fault, "no"},
        {"no verdict from the decoder", outcome::decoder_failed, "", "", "", 30, true, false, false,
         false, false, "pack2opb-decode: out of memory", false, category::harness_fault, "no"},
        {"the instance refused", outcome::bad_instance, "", "", "", -1, false, false, false, false,
         false, "pack2opb: line 2: bad", false, category::refused, "no"},
        // The solver wrong.
        {"a packing that breaks a rule", outcome::violations, "SATISFIABLE", "", "", 10, true,
         false, false, false, false, "", false, category::solver_wrong, "wrong"},
        {"an optimum first fit beats", outcome::refuted, "OPTIMUM FOUND", "3", "pack2opb-decode",
         30, true, false, false, false, false, "", false, category::solver_wrong, "wrong"},
        {"an optimum another solver beats", outcome::valid, "OPTIMUM FOUND", "3", "", 30, true,
         false, false, false, false, "", true, category::solver_wrong, "wrong"},
        {"a wrong packing past the limit", outcome::violations, "SATISFIABLE", "", "", 143, false,
         true, false, false, false, "", false, category::timeout, "no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The wall time is 1.000 in the late rows as well, so it is the flags within_limit and
        // killed that make a timeout here, not a comparison of the time with the limit.
        run_record r = ran("a", "s", c.verdict, c.status, c.bins, "1.000");
        r.found_by = c.found_by;
        r.solver_exit = c.exit;
        r.within_limit = c.within;
        r.killed = c.killed;
        r.memout = c.memout;
        r.optimal_by_bound = c.by_bound;
        r.no_packing_exists = c.no_packing;
        r.message = c.message;
        // For a refused instance no solver was started, so its record has no time; the empty text
        // is how a record says so.
        if (c.verdict == outcome::bad_instance) r.wall_s = "";
        // The row is put together by hand instead of through rows_of, so that a claim can be
        // beaten without a second solver's record. "other" with 2 bins stands for the one that
        // beat it; an empty name and -1 mean that nobody did.
        run_row row{r, category_of(r, c.beaten), c.beaten ? "other" : "", c.beaten ? 2 : -1};
        // The names are compared, not the enumerators, so that a failure shows which category came
        // out in words.
        EXPECT_EQ(entry_of(row.cat).name, entry_of(c.expected).name);
        // optimal_of takes the whole row because the record alone does not settle it: a proof that
        // is also at the bound gives "both" within the limit, "no" once the run is a timeout, and
        // a claim another solver beats gives "wrong".
        EXPECT_STREQ(optimal_of(row), c.optimal);
    }
}

// The table is the one place that ties a category to its name, its label and how the plot treats
// it, and entry_of looks categories up in it. The test fails on an entry listed twice, on a shared
// name or label, and on a plot setting that does not suit its category.
TEST(campaign_categories, one_table_names_each_once_and_plots_what_the_solver_settled) {
    std::vector<std::string> names, labels;
    for (const category_entry& e : category_table) {
        // The addresses are compared, so entry_of must return the table's own entry and not an
        // equal one. If a category stood in the table twice, the lookup could match only one of
        // the two and the other would fail here.
        EXPECT_EQ(&entry_of(e.c), &e) << e.name;
        // Counted before this entry's own name and label are added below, so 0 means that no
        // earlier entry has them; after the push_back the count could not be 0.
        EXPECT_EQ(std::count(names.begin(), names.end(), e.name), 0) << e.name;
        EXPECT_EQ(std::count(labels.begin(), labels.end(), e.label), 0) << e.label;
        names.push_back(e.name);
        labels.push_back(e.label);
        // A solver's proof that no packing exists settles an instance as much as a proved optimum
        // does. The decoder's proof of the same does not count, as it is not the solver's work.
        const bool settled =
            e.c == category::optimal_proved || e.c == category::infeasible_by_solver;
        // Equality checks both directions: the two settling categories must be plotted as solved,
        // and no other category may be.
        EXPECT_EQ(e.plot == plotted::solved, settled) << e.name;
        EXPECT_EQ(e.plot == plotted::by_bound, e.c == category::optimal_by_bound) << e.name;
    }
    // A new category changes this number, and also needs its row in the cases above and its line
    // in the summary test below, where the full text is compared.
    EXPECT_EQ(names.size(), 12u);
}

// rows_of is given the records of all solvers at once, since a claim can be judged only against
// the other runs of the same instance. It picks the valid packing with the fewest bins for each
// instance, marks the claims it beats as solver wrong, and keeps who beat them and with how many
// bins.
TEST(campaign_cross_check, a_claim_beaten_by_another_solvers_valid_packing_is_wrong) {
    // Instance a: sat4j packs 25 bins, and late claims 25 the fewest (not
    // beaten: equal); liar claims 26, nosol that no packing exists. The
    // first by name of those with the fewest bins beat them.
    // Instance b: clasp claims 5; only the decoder's first fit, a packing
    // that breaks a rule and another instance's packing have fewer.
    // Instance c: two claims of no packing, and no packing by anyone.
    std::vector<run_record> records = {
        ran("a", "sat4j", outcome::valid, "SATISFIABLE", "25", "9.000"),
        ran("a", "liar", outcome::valid, "OPTIMUM FOUND", "26", "1.000"),
        ran("a", "late", outcome::valid, "OPTIMUM FOUND", "25", "2.000"),
        ran("a", "nosol", outcome::no_solution, "UNSATISFIABLE", "", "1.000"),
        ran("b", "clasp", outcome::valid, "OPTIMUM FOUND", "5", "1.000"),
        ran("b", "shrug", outcome::no_solution, "UNKNOWN", "4", "1.000"),
        ran("b", "broken", outcome::violations, "SATISFIABLE", "3", "1.000"),
        ran("c", "clasp", outcome::no_solution, "UNSATISFIABLE", "", "1.000"),
        ran("c", "sat4j", outcome::no_solution, "UNSATISFIABLE", "", "1.000"),
        ran("d", "fast", outcome::valid, "SATISFIABLE", "2", "1.000"),
    };
    // This is shrug's record of instance b. Its 4 bins would beat clasp's claim of 5 if they were
    // shrug's own; with the decoder named as the finder they do not count as another solver's
    // packing.
    records[5].found_by = "pack2opb-decode";
    // A packing past the limit is valid all the same: it beats a claim.
    records.push_back(ran("d", "slow", outcome::valid, "SATISFIABLE", "1", "12.000"));
    // back() is still slow's record, so this has to come before proud's is added. The flag makes
    // the run a timeout, yet its packing of 1 bin must still beat proud's claim of 2, while fast's
    // 2 bins only equal it.
    records.back().within_limit = false;
    records.push_back(ran("d", "proud", outcome::valid, "OPTIMUM FOUND", "2", "3.000"));
    const std::vector<run_row> rows = rows_of(records);
    // The loop below takes cases[k] for every row, so the lengths must agree before it starts. A
    // record added above needs its case below, in the sorted place and not in the order of the
    // records: sat4j is the first record of instance a but its fourth row.
    ASSERT_EQ(rows.size(), records.size());
    const struct {
        const char *instance, *solver;
        category expected;
        const char* beaten_by;
        long bins;
    } cases[] = {
        {"a", "late", category::optimal_proved, "", -1},
        {"a", "liar", category::solver_wrong, "late", 25},
        {"a", "nosol", category::solver_wrong, "late", 25},
        {"a", "sat4j", category::feasible, "", -1},
        {"b", "broken", category::solver_wrong, "", -1},
        {"b", "clasp", category::optimal_proved, "", -1},
        {"b", "shrug", category::no_answer, "", -1},
        {"c", "clasp", category::infeasible_by_solver, "", -1},
        {"c", "sat4j", category::infeasible_by_solver, "", -1},
        {"d", "fast", category::feasible, "", -1},
        {"d", "proud", category::solver_wrong, "slow", 1},
        {"d", "slow", category::timeout, "", -1},
    };
    // By instance and then solver.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(std::string(c.instance) + " " + c.solver);
        EXPECT_EQ(rows[k].rec.instance, c.instance);
        EXPECT_EQ(rows[k].rec.solver, c.solver);
        EXPECT_EQ(entry_of(rows[k].cat).name, entry_of(c.expected).name);
        // An empty name does not mean the solver was right: broken is solver wrong through its own
        // bad packing, and beaten_by is filled in only where another solver's packing disproves
        // the claim.
        EXPECT_EQ(rows[k].beaten_by, c.beaten_by);
        EXPECT_EQ(rows[k].beaten_bins, c.bins);
    }
    const std::string summary = summary_text(rows);
    // Only beaten claims are listed. broken, also counted solver wrong, has no line, because no
    // other solver's packing is the reason. A claim of no packing has no bin count of its own, so
    // its line is worded differently.
    EXPECT_NE(summary.find("\nclaims another solver's packing disproves (counted solver wrong):\n"
                           "  a: liar claimed 26 bins the fewest; late packed it in 25\n"
                           "  a: nosol claimed no packing exists; late packed it in 25\n"
                           "  d: proud claimed 2 bins the fewest; slow packed it in 1\n"),
              std::string::npos)
        << summary;
}

// text_cell and number_cell differ in one point, whether a leading minus may stand bare: as text
// "-rf" gets an apostrophe, as a number "-3" gets none. What is no number falls back to the
// treatment of text.
TEST(campaign_csv, cells_are_utf8_and_never_a_formula) {
    // Three changes can meet in one cell. Bytes that are no UTF-8 are written as \xNN; an
    // apostrophe goes before a first character that could start a formula; quotes go round a cell
    // with a comma, quote, CR or LF, so "=a,b" gets the last two. Only the first character counts,
    // so " =x" and "a=b-c" stay, and "\x80=" begins with a backslash once escaped. The literal
    // "a\xff" is split from "b" because a hex escape would take the b as another digit.
    const struct {
        std::string text, cell;
    } texts[] = {
        {"", ""},
        {"plain", "plain"},
        {"=cmd", "'=cmd"},
        {"+1", "'+1"},
        {"-rf", "'-rf"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"a=b-c", "a=b-c"},
        {" =x", " =x"},
        {"=a,b", "\"'=a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"a\xff"
         "b",
         "a\\xffb"},
        {"cut \xc3", "cut \\xc3"},
        {"\xc0\xaf overlong", "\\xc0\\xaf overlong"},
        {"\xed\xa0\x80 surrogate", "\\xed\\xa0\\x80 surrogate"},
        {"\xf4\x90\x80\x80 beyond", "\\xf4\\x90\\x80\\x80 beyond"},
        {"\x80=", "\\x80="},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(text_cell(t.text), t.cell);
    }
    // A lone "-", "=1+2" and "-1,5" are no numbers, so they get the apostrophe, and the last also
    // quotes for its comma. "1.", ".5" and "1e5" pass unchanged, and none of them begins with a
    // character that could start a formula.
    const struct {
        std::string text, cell;
    } numbers[] = {
        {"", ""},         {"12", "12"},          {"12.345", "12.345"}, {"-3", "-3"},
        {"-0.5", "-0.5"}, {"=1+2", "'=1+2"},     {"-", "'-"},          {"1.", "1."},
        {"1e5", "1e5"},   {"-1,5", "\"'-1,5\""}, {".5", ".5"},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(number_cell(n.text), n.cell);
    }
}

TEST(campaign_csv, no_field_of_a_record_reaches_a_spreadsheet_as_a_formula) {
    // Every field of text, one after the other, hostile: none of runs.csv's
    // cells begins as a formula, unless it is a number, and all are UTF-8.
    const std::string hostile[] = {"=HYPERLINK(\"x\")",
                                   "+cmd|' /C calc'!A0",
                                   "-2+3",
                                   "@SUM(1)",
                                   "\t=1",
                                   "\r=1",
                                   "\xff=1",
                                   "ok\xfe"};
    // Pointers to members let one loop put the hostile texts into each field in turn. The list is
    // kept by hand: a text field added to run_record is covered only once it is named here.
    std::string run_record::*const fields[] = {
        &run_record::instance,  &run_record::solver,      &run_record::host,
        &run_record::slurm_job, &run_record::slurm_task,  &run_record::wall_s,
        &run_record::cpu_s,     &run_record::status,      &run_record::bins_used,
        &run_record::found_by,  &run_record::lower_bound, &run_record::first_fit_bins,
        &run_record::message,
    };
    for (std::string run_record::*field : fields) {
        std::vector<run_record> records;
        for (const std::string& h : hostile) {
            // Each record gets an instance of its own, i0 to i7, so that no run is weighed against
            // another. When the field under test is the instance, the hostile text replaces that
            // name, which is why it is assigned after the record is made.
            records.push_back(ran("i" + std::to_string(records.size()), "s", outcome::valid,
                                  "SATISFIABLE", "3", "1.000"));
            records.back().*field = h;
        }
        // The CSV text is split into cells again before the check, so the quotes of the file are
        // gone and the first character looked at is the one of the cell's value.
        const auto table = csv_cells(runs_csv(rows_of(records)));
        // One row for each record and the heading: a CR or a quote that broke out of its cell
        // would change this count or, below, the number of cells in a row.
        ASSERT_EQ(table.size(), records.size() + 1);
        for (std::size_t k = 1; k < table.size(); ++k) {
            ASSERT_EQ(table[k].size(), table[0].size());
            for (std::size_t c = 0; c < table[k].size(); ++c) {
                const std::string& v = table[k][c];
                SCOPED_TRACE(table[0][c] + " = " + v);
                EXPECT_TRUE(is_utf8(v));
                // A number is let through because a negative one begins with a minus and is still
                // no formula. The hostile "-2+3" gets no such pass, since is_number refuses it, so
                // it must have been changed by the time it is read here.
                EXPECT_TRUE(v.empty() || is_number(v) ||
                            std::string("=+-@\t\r").find(v[0]) == std::string::npos);
            }
        }
    }
}

// Three runs for the three shapes of a row: an answer of the solver's own with every measure
// filled in, a run whose only packing is the decoder's, and an instance that was refused before
// anything ran.
TEST(campaign_csv, the_columns_and_the_solvers_packing_alone) {
    run_record proved = ran("i1", "clasp", outcome::valid, "OPTIMUM FOUND", "2", "0.500");
    // Together with the status OPTIMUM FOUND this gives "both" in the optimal column: the solver
    // proved it, and its 2 bins are also at the lower bound of 2.
    proved.optimal_by_bound = true;
    proved.lower_bound = "2";
    proved.first_fit_bins = "3";
    proved.cpu_s = "0.480";
    proved.max_rss_kib = 5120;
    proved.solver_exit = 30;
    proved.memory_limit_mib = 2048;
    proved.host = "node7";
    proved.slurm_job = "4711";
    proved.slurm_task = "3";
    // No packing of its own: the 3 bins are the decoder's first fit's.
    run_record unknown = ran("i1", "sat4j", outcome::no_solution, "UNKNOWN", "3", "10.200");
    // This decides what the row shows: the record holds 3 bins, but as the decoder found them
    // bins_used is left blank, and the 3 appears under first_fit_bins alone.
    unknown.found_by = "pack2opb-decode";
    unknown.first_fit_bins = "3";
    unknown.lower_bound = "2";
    unknown.within_limit = false;
    unknown.killed = true;
    unknown.solver_exit = 143;
    unknown.decoder_exit = 3;
    run_record refused = ran("i2", "clasp", outcome::bad_instance, "", "", "");
    // -1 is an exit status that never came, and its cell is left blank. within_limit is blank in
    // this row too, although ran() set the flag: without a run there is nothing to say yes or no
    // to.
    refused.solver_exit = -1;
    refused.decoder_exit = -1;
    refused.message = "pack2opb: line 1: expected the bin count, found 'x'";
    const std::string csv = runs_csv(rows_of({proved, unknown, refused}));
    const auto table = csv_cells(csv);
    // The heading and three rows, sorted by instance and then solver: row 1 is clasp on i1, row 2
    // sat4j on i1, row 3 clasp on i2. The checks by column below read row 2.
    ASSERT_EQ(table.size(), 4u);
    // Today's columns in their order, the new ones beside those they go with.
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "instance,solver,time_limit_s,memory_limit_mib,wall_s,cpu_s,within_limit,"
              "max_rss_kib,solver_exit,killed,memout,outcome,category,status,bins_used,found_by,"
              "lower_bound,first_fit_bins,optimal,beaten_by,decoder_exit,host,slurm_job,"
              "slurm_task,message");
    // The second line of the file with its newline: the text starts one past the first newline,
    // and the length, the distance between the two newlines, reaches just over the second. The
    // empty message is the last column, hence the comma at the end.
    EXPECT_EQ(csv.substr(csv.find('\n') + 1, csv.find('\n', csv.find('\n') + 1) - csv.find('\n')),
              "i1,clasp,10,2048,0.500,0.480,yes,5120,30,no,no,valid,optimal_proved,OPTIMUM "
              "FOUND,2,solver,2,3,both,,0,node7,4711,3,\n");
    EXPECT_EQ(cell(table, 2, "bins_used"), "");
    EXPECT_EQ(cell(table, 2, "found_by"), "pack2opb-decode");
    EXPECT_EQ(cell(table, 2, "first_fit_bins"), "3");
    EXPECT_EQ(cell(table, 2, "within_limit"), "no");
    EXPECT_EQ(cell(table, 2, "killed"), "yes");
    EXPECT_EQ(cell(table, 2, "category"), "timeout");
    // This run was given no memory limit, and the cell says so by being blank, where the first
    // run's shows 2048.
    EXPECT_EQ(cell(table, 2, "memory_limit_mib"), "");
    // A run that never ran has no measures.
    EXPECT_EQ(csv.substr(csv.rfind("\ni2,") + 1),
              "i2,clasp,10,,,,,,,no,no,bad_instance,refused,,,,,,no,,,,,,\"pack2opb: line 1: "
              "expected the bin count, found 'x'\"\n");
}

TEST(campaign_summary, a_line_per_category_then_killed_solved_and_what_beat_whom) {
    // Two solvers; b's runs fall in every category once, a's in a few.
    std::vector<run_record> records;
    // The reference returned lets a line below change one field of the record it has just added.
    // It holds only until the next add, which may move the whole vector.
    const auto add = [&](const std::string& instance, const std::string& solver, outcome v,
                         const std::string& status, const std::string& bins) -> run_record& {
        records.push_back(ran(instance, solver, v, status, bins, "1.000"));
        return records.back();
    };
    add("i01", "b", outcome::valid, "OPTIMUM FOUND", "2");
    add("i02", "b", outcome::valid, "SATISFIABLE", "2").optimal_by_bound = true;
    // Fewer bins than the solver's 3, which puts the run in the list of first fit's wins; its
    // category stays feasible.
    add("i03", "b", outcome::valid, "SATISFIABLE", "3").first_fit_bins = "2";
    add("i04", "b", outcome::no_solution, "UNSATISFIABLE", "");
    add("i05", "b", outcome::no_solution, "UNKNOWN", "").no_packing_exists = true;
    // Past the limit but not killed, so it counts under timeout and not under "killed at the
    // limit". The run a has on the same instance is both.
    add("i06", "b", outcome::valid, "OPTIMUM FOUND", "2").within_limit = false;
    add("i07", "b", outcome::valid, "OPTIMUM FOUND", "2").memout = true;
    add("i08", "b", outcome::malformed, "", "").solver_exit = 139;
    add("i09", "b", outcome::no_solution, "UNKNOWN", "");
    add("i10", "b", outcome::violations, "SATISFIABLE", "");
    add("i11", "b", outcome::decoder_failed, "", "");
    add("i12", "b", outcome::bad_instance, "", "").wall_s = "";
    // A plain packing with no claim of its own, there to beat b's claim of 2 bins on i01. It moves
    // that run from proved to solver wrong, which leaves b with no proved optimum.
    add("i01", "a", outcome::valid, "SATISFIABLE", "1");
    run_record& killed = add("i06", "a", outcome::malformed, "", "");
    // Both flags are set while the reference still holds, before the next add.
    killed.within_limit = false;
    killed.killed = true;
    add("i03", "a", outcome::valid, "OPTIMUM FOUND", "2");
    // The whole text is compared, so the labels, their order and the width of the columns are
    // fixed too. The twelve category lines of a column add up to its runs, 3 for a and 12 for b.
    // The lines for killed and solved count some of the same runs again: b's one solved run is its
    // claim of no packing on i04.
    const std::string summary = summary_text(rows_of(records));
    // b's i01 claims 2 the fewest where a packed 1: solver wrong too.
    EXPECT_EQ(summary, "                                      a      b\n"
                       "runs                                  3     12\n"
                       "optimal, proved by the solver         1      0\n"
                       "optimal by the bound only             0      1\n"
                       "feasible, not proved optimal          1      1\n"
                       "proved infeasible by the solver       0      1\n"
                       "proved infeasible by the decoder      0      1\n"
                       "timeout (past the limit)              1      1\n"
                       "memory out                            0      1\n"
                       "crash                                 0      1\n"
                       "no answer                             0      1\n"
                       "solver wrong                          0      2\n"
                       "harness faults                        0      1\n"
                       "instance refused by pack2opb          0      1\n"
                       "killed at the limit                   1      0\n"
                       "solved (the cactus plot's)            1      1\n"
                       "\n"
                       "first fit used fewer bins than the solver:\n"
                       "  i03: b 3 bins, first fit 2\n"
                       "\n"
                       "claims another solver's packing disproves (counted solver wrong):\n"
                       "  i01: b claimed 2 bins the fewest; a packed it in 1\n");
    // A name that could steer a terminal is shown with its bytes escaped;
    // UTF-8 is kept.
    run_record steering =
        ran("caf\xc3\xa9\x1b]0;x\x07", "b", outcome::valid, "SATISFIABLE", "3", "1.000");
    // First fit must do better than the run's 3 bins, or the instance would not be listed and its
    // name would not appear in the summary at all.
    steering.first_fit_bins = "2";
    EXPECT_NE(summary_text(rows_of({steering}))
                  .find("\n  caf\xc3\xa9\\x1b]0;x\\x07: b 3 bins, first fit 2\n"),
              std::string::npos)
        << summary_text(rows_of({steering}));
    // And with nothing to list.
    const std::string none = summary_text(rows_of({records[0]}));
    // records[0] is b's claim on i01 without a's packing beside it, so the claim stands. An empty
    // list still has its heading, with "none" beneath it.
    EXPECT_NE(none.find("first fit used fewer bins than the solver:\n  none\n\nclaims another "
                        "solver's packing disproves (counted solver wrong):\n  none\n"),
              std::string::npos)
        << none;
}

TEST(campaign_cactus, lines_of_the_runs_settled_within_the_limit_to_the_most_solved) {
    // Ten instances; clasp settles three (one of them no packing), sat4j
    // one, and two by the bound alone; a proof past the limit is not drawn.
    std::vector<run_record> records;
    // Two records an instance, so records[2k] is clasp's run of instance k and records[2k + 1]
    // sat4j's; the assignments below rely on it. All begin as feasible only, which the plot does
    // not draw, and with the same 3 bins, so that no later claim of 3 is beaten.
    for (int k = 0; k < 10; ++k) {
        const std::string i = "i" + std::to_string(k);
        records.push_back(ran(i, "clasp", outcome::valid, "SATISFIABLE", "3", "9.000"));
        records.push_back(ran(i, "sat4j", outcome::valid, "SATISFIABLE", "3", "9.000"));
    }
    records[0] = ran("i0", "clasp", outcome::valid, "OPTIMUM FOUND", "3", "5.000");
    records[2] = ran("i1", "clasp", outcome::valid, "OPTIMUM FOUND", "3", "1.000");
    // No packing, claimed where sat4j found none either (had it found one,
    // the claim would be wrong).
    records[8] = ran("i4", "clasp", outcome::no_solution, "UNSATISFIABLE", "", "2.500");
    records[9] = ran("i4", "sat4j", outcome::no_solution, "UNKNOWN", "", "9.000");
    records[1] = ran("i0", "sat4j", outcome::valid, "OPTIMUM FOUND", "3", "7.500");
    // sat4j's runs of i1 and i2 turn into runs at the bound without a proof. They count for the
    // dashed line and not for the sat4j (1) of the legend.
    records[3].optimal_by_bound = true;
    records[3].wall_s = "2.000";
    records[5].optimal_by_bound = true;
    records[5].wall_s = "4.000";
    // sat4j's run of i3, with the time and the flag both past the limit. Drawn by mistake, it
    // would raise sat4j's count to 2 and lie above the top of the time axis.
    records[7] = ran("i3", "sat4j", outcome::valid, "OPTIMUM FOUND", "3", "10.500");
    records[7].within_limit = false;
    const std::vector<run_row> rows = rows_of(records);
    const std::string svg = cactus_svg(rows, plot_options());
    EXPECT_NE(svg.find(">Instances solved against wall time</text>"), std::string::npos);
    EXPECT_NE(svg.find(">clasp (3)</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">sat4j (1)</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">by bound (2)</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find(">by bound (0)</text>"), std::string::npos) << svg; // clasp has none
    // The x axis to 3, the most solved, not to the 10 instances; the time
    // axis from 0 to the limit, 10 s, in steps of 2, each a grid line.
    const double left = 64, top = 58, width = 520, height = 300;
    // The k-th instance solved stands at k thirds of the width: 237.33, 410.67 and 584.
    const auto x = [&](double k) { return left + width * k / 3; };
    // SVG counts y downwards, so 0 s is at the bottom, 358, and the limit of 10 s at the top, 58.
    const auto y = [&](double t) { return top + height * (1 - t / 10); };
    EXPECT_NE(svg.find("text-anchor=\"middle\">3</text>"), std::string::npos);
    EXPECT_EQ(svg.find("text-anchor=\"middle\">4</text>"), std::string::npos);
    for (const char* t : {"0", "2", "4", "6", "8", "10"})
        EXPECT_NE(svg.find("text-anchor=\"end\">" + std::string(t) + "</text>"), std::string::npos)
            << t;
    // The grid line of 8 s: 58 + 300 * (1 - 0.8) = 118, from the left edge at 64 to the right one
    // at 64 + 520 = 584.
    EXPECT_NE(svg.find("<path d=\"M64 118L584 118\" stroke=\"#d9d9d9\""), std::string::npos);
    // clasp's line, fastest first, solid; sat4j's bound runs, dashed.
    const auto point = [](double a, double b) {
        // Written as the drawing writes its points, rounded to two decimals and without trailing
        // zeros: 237.333 gives 237.33 and 328.0 gives 328.
        char text[64];
        std::snprintf(text, sizeof text, "%g,%g", std::round(a * 100) / 100,
                      std::round(b * 100) / 100);
        return std::string(text);
    };
    // Times sorted, not in the order of the instances: 1, 2.5 and 5 s, the second being the claim
    // of no packing on i4. The text goes on to the closing "/>" straight after the stroke width,
    // so a dash pattern on this line would fail the match.
    EXPECT_NE(svg.find("<polyline points=\"" + point(x(1), y(1)) + " " + point(x(2), y(2.5)) + " " +
                       point(x(3), y(5)) +
                       "\" fill=\"none\" stroke=\"#1f77b4\" "
                       "stroke-width=\"1.5\"/>"),
              std::string::npos)
        << svg;
    // A solver with a single solved instance still gets its line, of one point.
    EXPECT_NE(svg.find("<polyline points=\"" + point(x(1), y(7.5)) + "\" fill=\"none\""),
              std::string::npos)
        << svg;
    // The runs at the bound are counted on their own: the dashed line starts at 1, not after the
    // one instance sat4j proved.
    EXPECT_NE(svg.find("<polyline points=\"" + point(x(1), y(2)) + " " + point(x(2), y(4)) +
                       "\" fill=\"none\" stroke=\"#d62728\" stroke-width=\"1.5\" "
                       "stroke-dasharray=\"5 3\"/>"),
              std::string::npos)
        << svg;
    // Counts the drawn lines, so that one too many is noticed: clasp's, sat4j's and sat4j's at the
    // bound. Each search starts one past the last match, or it would find the same line again.
    std::size_t lines = 0;
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
         at = svg.find("<polyline", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
    // The legend beside the plot, narrower than a quarter of the drawing.
    const double total = attribute(svg, "width");
    const std::size_t legend = svg.find("<g font-size");
    ASSERT_NE(legend, std::string::npos);
    // The first "M" after the legend begins is the start of a path there, and the number behind it
    // is its x, the left end of the first line sample.
    const double sample = std::atof(svg.c_str() + svg.find("M", legend) + 1);
    EXPECT_GT(sample, left + width);
    // From the left end of the sample to the right edge of the drawing, which is the room the
    // legend takes.
    EXPECT_LT(total - sample, total / 4);
}

// The x axis must cover the longest line of either kind. Here that is the 4 runs at the bound,
// while the most any solver proved is 1.
TEST(campaign_cactus, runs_optimal_by_the_bound_alone_reach_as_far_as_they_go) {
    std::vector<run_record> records;
    for (int k = 0; k < 4; ++k) {
        records.push_back(ran("i" + std::to_string(k), "sat4j", outcome::valid, "SATISFIABLE", "3",
                              std::to_string(k + 1) + ".000"));
        records.back().optimal_by_bound = true;
    }
    records.push_back(ran("i0", "clasp", outcome::valid, "OPTIMUM FOUND", "3", "0.500"));
    const std::string svg = cactus_svg(rows_of(records), plot_options());
    // A solver that proved nothing keeps its entry with a 0, unlike an empty "by bound" entry,
    // which is left out.
    EXPECT_NE(svg.find(">sat4j (0)</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">by bound (4)</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("text-anchor=\"middle\">4</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("text-anchor=\"middle\">5</text>"), std::string::npos) << svg;
}

TEST(campaign_cactus, a_log_time_axis_in_powers_of_ten_to_the_limit) {
    std::vector<run_record> records = {
        ran("i0", "clasp", outcome::valid, "OPTIMUM FOUND", "3", "0.050"),
        ran("i1", "clasp", outcome::valid, "OPTIMUM FOUND", "3", "3.000"),
    };
    // The time axis ends at the limit the records carry, so it is changed in all of them before
    // the rows are made.
    for (run_record& r : records) r.time_limit_s = 100;
    const std::vector<run_row> rows = rows_of(records);
    plot_options log;
    log.log_time = true;
    const std::string svg = cactus_svg(rows, log);
    // From 0.01, the power of ten below the fastest, to 100.
    const double top = 58, height = 300;
    // Four powers of ten lie between 0.01 and 100, hence the division by 4: 0.05 s is 0.699 of a
    // power above the bottom, at y 305.58, and 3 s is 2.477 above it, at 172.22.
    const auto y = [&](double t) { return top + height * (1 - std::log10(t / 0.01) / 4); };
    for (const char* t : {"0.01", "0.1", "1", "10", "100"})
        EXPECT_NE(svg.find("text-anchor=\"end\">" + std::string(t) + "</text>"), std::string::npos)
            << t;
    EXPECT_EQ(svg.find("text-anchor=\"end\">0.001</text>"), std::string::npos);
    EXPECT_NE(svg.find(">wall time (s, log scale)</text>"), std::string::npos);
    char points[96];
    // With two instances solved the points stand at half the width, 64 + 260 = 324, and at its
    // end, 584. The text stops after the points, so the colour of the line is left open.
    std::snprintf(points, sizeof points, "<polyline points=\"324,%g 584,%g\"",
                  std::round(y(0.05) * 100) / 100, std::round(y(3) * 100) / 100);
    EXPECT_NE(svg.find(points), std::string::npos) << points << "\n" << svg;
    // Linear, the same runs: 0 to 100 s in steps of 20, no log scale.
    const std::string linear = cactus_svg(rows, plot_options());
    EXPECT_NE(linear.find("text-anchor=\"end\">20</text>"), std::string::npos);
    EXPECT_EQ(linear.find("text-anchor=\"end\">0.01</text>"), std::string::npos);
    EXPECT_NE(linear.find(">wall time (s)</text>"), std::string::npos);
    // A limit that is no power of ten ends the log axis with its own tick.
    for (run_record& r : records) r.time_limit_s = 60;
    // The rows are made again from the changed records. The ticks still go up by powers of ten as
    // far as 10, and then comes 60 itself in place of 100, which would lie past the end of the
    // axis.
    const std::string sixty = cactus_svg(rows_of(records), log);
    EXPECT_NE(sixty.find("text-anchor=\"end\">10</text>"), std::string::npos);
    EXPECT_NE(sixty.find("text-anchor=\"end\">60</text>"), std::string::npos);
    EXPECT_EQ(sixty.find("text-anchor=\"end\">100</text>"), std::string::npos);
}
