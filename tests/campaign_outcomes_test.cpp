// Each category of the campaign's tables, end to end: a real campaign of
// clasp and solvers of our own (wasteful, modest, tardy, late, shrugger,
// silent, crasher, valueless and a failing one) over the fixture
// instances, then runs.csv, summary.txt and cactus.svg as a benchmarker
// reads them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "csv_table.hpp"
#include "run_program.hpp"
#include "scratch.hpp"

namespace {

const std::string campaign_bin = PACK2OPB_CAMPAIGN_BIN;
const std::string fixtures = FIXTURE_DIR;
const std::string solvers = fixtures + "/solvers";

} // namespace

TEST(campaign_outcomes, each_category_from_a_real_campaign) {
    const scratch_folder scratch;
    const std::string dir = scratch.path;
    // GNU parallel's cache goes in the test's folder, not in HOME.
    const std::string cache = scratch.file("parallel-home");
    mkdir(cache.c_str(), 0700);
    setenv("PARALLEL_HOME", cache.c_str(), 1);
    int status = 0;
    const std::string out = dir + "/results";
    const std::string instance_list[] = {"first_fit_trap", "four_racks", "no_packing", "refused",
                                         "two_bins"};
    std::string instances;
    for (const std::string& i : instance_list)
        instances += " " + fixtures + "/campaign/" + i + ".txt";
    const std::string said = run_shell(
        campaign_bin + " -j 4 -t 2 -o '" + out + "' -s clasp -s 'wasteful=" + solvers +
            "/wasteful {model}' -s 'modest=" + solvers + "/modest clasp {model}' -s 'spendthrift=" +
            solvers + "/modest " + solvers + "/wasteful {model}' -s 'tardy=" + solvers +
            "/tardy {model} {limit}' -s 'late=" + solvers +
            "/late {model}' -s 'shrugger=" + solvers + "/shrugger {model}' -s 'silent=" + solvers +
            "/silent {model}' -s 'crasher=" + solvers +
            "/crasher {model}' -s 'failing=false {model}' -s 'valueless=" + solvers +
            "/valueless {model}'" + instances + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << said;
    auto rows = csv_rows_of(read_file(out + "/runs.csv"));
    ASSERT_EQ(rows.size(), 55u);

    // Whatever the instance: the runs decided by how the solver ended.
    const struct {
        const char* solver;
        const char* category;
        const char* within_limit;
        const char* killed;
    } by_how_it_ended[] = {
        {"tardy", "timeout", "no", "no"},            // a second past its limit, within the grace
        {"late", "timeout", "no", "yes"},            // its answer on TERM
        {"silent", "no_answer", "yes", "no"},        // nothing, and exit 0
        {"crasher", "crash", "yes", "no"},           // a signal
        {"failing", "crash", "yes", "no"},           // exit 1, nothing written
        {"valueless", "harness_fault", "yes", "no"}, // a solution claimed, no values given
    };
    for (const std::string i : {"first_fit_trap", "four_racks", "no_packing", "two_bins"}) {
        for (const auto& c : by_how_it_ended) {
            SCOPED_TRACE(i + " " + c.solver);
            csv_row& r = rows[i + "," + c.solver];
            EXPECT_EQ(r["category"], c.category);
            EXPECT_EQ(r["within_limit"], c.within_limit);
            EXPECT_EQ(r["killed"], c.killed);
            EXPECT_EQ(r["optimal"], "no");
        }
        // Past its limit, a proof is decoded and shown, and not counted.
        if (i != "no_packing") {
            EXPECT_EQ(rows[i + ",tardy"]["status"], "OPTIMUM FOUND") << i;
            EXPECT_EQ(rows[i + ",tardy"]["outcome"], "valid") << i;
        }
    }
    // The runs decided by the verdict.
    const struct {
        const char *instance, *solver, *category, *optimal, *bins_used, *found_by;
    } by_verdict[] = {
        {"two_bins", "clasp", "optimal_proved", "both", "2", "solver"},
        {"two_bins", "modest", "optimal_by_bound", "bound", "2", "solver"},
        {"two_bins", "wasteful", "optimal_proved", "both", "2", "solver"},
        {"four_racks", "spendthrift", "feasible", "no", "4", "solver"},
        // Claimed the fewest with every bin used: first fit beats it.
        {"four_racks", "wasteful", "solver_wrong", "wrong", "", "pack2opb-decode"},
        // First fit does not beat it, but clasp's packing does.
        {"first_fit_trap", "wasteful", "solver_wrong", "wrong", "3", "solver"},
        {"first_fit_trap", "clasp", "optimal_proved", "both", "2", "solver"},
        {"first_fit_trap", "spendthrift", "feasible", "no", "3", "solver"},
        // No packing of its own: first fit's 3 bins are not its.
        {"first_fit_trap", "shrugger", "no_answer", "no", "", "pack2opb-decode"},
        {"no_packing", "clasp", "infeasible_by_solver", "no", "", ""},
        {"no_packing", "wasteful", "infeasible_by_solver", "no", "", ""},
        {"no_packing", "shrugger", "infeasible_by_decoder", "no", "", ""},
    };
    for (const auto& c : by_verdict) {
        SCOPED_TRACE(std::string(c.instance) + " " + c.solver);
        csv_row& r = rows[std::string(c.instance) + "," + c.solver];
        EXPECT_EQ(r["category"], c.category);
        EXPECT_EQ(r["optimal"], c.optimal);
        EXPECT_EQ(r["bins_used"], c.bins_used);
        EXPECT_EQ(r["found_by"], c.found_by);
        EXPECT_EQ(r["within_limit"], "yes");
    }
    EXPECT_EQ(rows["four_racks,wasteful"]["outcome"], "refuted");
    EXPECT_EQ(rows["first_fit_trap,wasteful"]["outcome"], "valid");
    EXPECT_EQ(rows["first_fit_trap,wasteful"]["beaten_by"], "clasp");
    EXPECT_EQ(rows["first_fit_trap,shrugger"]["first_fit_bins"], "3");
    for (const std::string s : {"clasp", "late", "valueless"}) {
        EXPECT_EQ(rows["refused," + s]["category"], "refused") << s;
        EXPECT_EQ(rows["refused," + s]["within_limit"], "") << s;
    }

    const std::string summary = read_file(out + "/summary.txt");
    const char* const lines[] = {
        "                                  clasp  crasher  failing   late  modest  shrugger  "
        "silent  spendthrift  tardy  valueless  wasteful\n",
        "optimal, proved by the solver         3        0        0      0       0         0  "
        "     0            0      0          0         1\n",
        "optimal by the bound only             0        0        0      0       3         0  "
        "     0            1      0          0         0\n",
        "timeout (past the limit)              0        0        0      4       0         0  "
        "     0            0      4          0         0\n",
        "solver wrong                          0        0        0      0       0         0  "
        "     0            0      0          0         2\n",
        "harness faults                        0        0        0      0       0         0  "
        "     0            0      0          4         0\n",
        "killed at the limit                   0        0        0      4       0         0  "
        "     0            0      0          0         0\n",
        "solved (the cactus plot's)            4        0        0      0       1         0  "
        "     0            1      0          0         2\n",
        "\nfirst fit used fewer bins than the solver:\n  four_racks: spendthrift 4 bins, first "
        "fit 3\n",
        "\nclaims another solver's packing disproves (counted solver wrong):\n  first_fit_trap: "
        "wasteful claimed 3 bins the fewest; clasp packed it in 2\n",
    };
    for (const char* line : lines)
        EXPECT_NE(summary.find(line), std::string::npos) << line << summary;

    // The plot: well-formed, drawn by rsvg-convert, the runs past the
    // limit on no line.
    const std::string svg = read_file(out + "/cactus.svg");
    for (const char* legend : {">clasp (4)</text>", ">tardy (0)</text>", ">late (0)</text>",
                               ">wasteful (2)</text>", ">by bound (3)</text>"})
        EXPECT_NE(svg.find(legend), std::string::npos) << legend;
    EXPECT_EQ(
        run_shell("python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" +
                      out + "/cactus.svg' && rsvg-convert '" + out +
                      "/cactus.svg' | head -c 4 | od -An -c",
                  &status),
        " 211   P   N   G\n");
    EXPECT_EQ(status, 0);
    if (!HasFailure()) run_shell("rm -rf '" + dir + "'", &status);
}
