// What the campaign's tables count a run as: one category a run, decided
// from its record, and one table that gives each category its name in
// runs.csv, its label in summary.txt and what the cactus plot makes of it.
#pragma once

#include <cstddef>

#include "campaign/record.hpp"

enum class category {
    optimal_proved,        // a packing the solver proved optimal, within its limit
    optimal_by_bound,      // a packing of the solver's that meets the lower bound
    feasible,              // a packing of the solver's, not proved optimal
    infeasible_by_solver,  // the solver's claim that no packing exists, not refuted
    infeasible_by_decoder, // no packing of the solver's, and the decoder proves there is none
    timeout,               // past its time limit, whatever it wrote
    memory_out,            // stopped at its memory limit, whatever it wrote
    crash,                 // ended by a signal, or a failure of its own, with no answer
    no_answer,             // ended within its limits with neither a packing nor a claim
    solver_wrong,          // a packing that breaks a rule, or a claim shown false
    harness_fault,         // an answer the harness spoilt, a solver it could not start,
                           // or no verdict from the decoder
    refused,               // pack2opb refused the instance: nothing ran
};

// How the cactus plot draws a category's runs.
enum class plotted {
    not_drawn,
    solved,   // on the solver's line: the runs it settled itself
    by_bound, // on the solver's dashed line: optimal by the decoder's bound alone
};

struct category_entry {
    category c;
    const char* name;  // in runs.csv's category column
    const char* label; // its line in summary.txt
    plotted plot;
};

// Every category once, in the order of summary.txt.
inline constexpr category_entry category_table[] = {
    {category::optimal_proved, "optimal_proved", "optimal, proved by the solver", plotted::solved},
    {category::optimal_by_bound, "optimal_by_bound", "optimal by the bound only",
     plotted::by_bound},
    {category::feasible, "feasible", "feasible, not proved optimal", plotted::not_drawn},
    {category::infeasible_by_solver, "infeasible_by_solver", "proved infeasible by the solver",
     plotted::solved},
    {category::infeasible_by_decoder, "infeasible_by_decoder", "proved infeasible by the decoder",
     plotted::not_drawn},
    {category::timeout, "timeout", "timeout (past the limit)", plotted::not_drawn},
    {category::memory_out, "memory_out", "memory out", plotted::not_drawn},
    {category::crash, "crash", "crash", plotted::not_drawn},
    {category::no_answer, "no_answer", "no answer", plotted::not_drawn},
    {category::solver_wrong, "solver_wrong", "solver wrong", plotted::not_drawn},
    {category::harness_fault, "harness_fault", "harness faults", plotted::not_drawn},
    {category::refused, "refused", "instance refused by pack2opb", plotted::not_drawn},
};

const category_entry& entry_of(category c);

// The run's category. claim_beaten: another solver's valid packing of the
// same instance has fewer bins than the run claims the fewest possible
// (the cross-check of the solver competitions), or exists where the run
// claims that none does.
category category_of(const run_record& r, bool claim_beaten);

// Whether the run claims an optimum (s OPTIMUM FOUND with a packing of its
// own) or that no packing exists: the claims the cross-check tests.
bool claims_optimum(const run_record& r);
bool claims_no_packing(const run_record& r);

// The bins of the solver's own packing, valid or not; -1 when it gave none
// (the packing the decoder's first fit found instead is not the solver's).
long solver_bins(const run_record& r);
