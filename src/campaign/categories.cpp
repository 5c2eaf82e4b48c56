// A run's category from its record, by rules taken in turn: the first that
// holds decides.
#include "campaign/categories.hpp"

#include <cstdlib>
#include <string>

namespace {

// What the decoder writes of an answer with no line of kind s, o or v: the
// solver wrote nothing a solver answers with.
constexpr const char* no_solver_output = "the answer holds no solver output";

// The shell's statuses for a command it could not run (126) or find (127):
// the solver never started, which is the harness's doing.
constexpr long cannot_execute = 126, not_found = 127;

// Exit statuses from 128 on are 128 and the signal that ended the solver.
constexpr long signal_base = 128;

// The found_by of a packing that the decoder's first fit found.
constexpr const char* decoder_name = "pack2opb-decode";

bool ran(const run_record& r) {
    return !r.wall_s.empty();
}

// Nothing of the solver's to judge: no packing of its own, no claim that
// there is none, and no claim of a solution.
bool gave_nothing(const run_record& r) {
    return solver_bins(r) < 0 && r.status != "UNSATISFIABLE" && r.status != "SATISFIABLE" &&
           r.status != "OPTIMUM FOUND";
}

// The answer holds nothing of a solver's answer at all.
bool empty_answer(const run_record& r) {
    return r.verdict == outcome::malformed && r.status.empty() &&
           r.message.find(no_solver_output) != std::string::npos;
}

// The runs decided before the decoder's verdict counts: those where the
// harness failed, or the run broke its limits.
bool decided_by_the_run(const run_record& r, category& c) {
    if (r.verdict == outcome::bad_instance) {
        c = category::refused; // no model, so no run
    } else if (r.verdict == outcome::decoder_failed || !ran(r)) {
        c = category::harness_fault; // no verdict on the answer
    } else if (r.memout) {
        c = category::memory_out; // stopped at its memory limit, whatever it wrote
    } else if (!r.within_limit || r.killed) {
        // Past its time limit, whatever it wrote: its answer is decoded and
        // shown, but a solver that takes more time than the others had is
        // never counted as solving anything.
        c = category::timeout;
    } else if ((r.solver_exit == cannot_execute || r.solver_exit == not_found) && gave_nothing(r)) {
        c = category::harness_fault; // the solver could not be started
    } else {
        return false;
    }
    return true;
}

} // namespace

const category_entry& entry_of(category c) {
    for (const category_entry& e : category_table)
        if (e.c == c) return e;
    return category_table[0]; // not reached: every category is in the table
}

long solver_bins(const run_record& r) {
    if (r.bins_used.empty() || r.found_by == decoder_name) return -1;
    return std::atol(r.bins_used.c_str());
}

bool claims_optimum(const run_record& r) {
    return r.verdict == outcome::valid && r.status == "OPTIMUM FOUND" && solver_bins(r) >= 0;
}

bool claims_no_packing(const run_record& r) {
    return r.verdict == outcome::no_solution && r.status == "UNSATISFIABLE";
}

category category_of(const run_record& r, bool claim_beaten) {
    category c = category::harness_fault;
    if (decided_by_the_run(r, c)) return c;
    // A packing that breaks a rule; a claim the decoder disproves (an
    // optimum first fit beats, or no packing where first fit finds one);
    // a claim another solver's valid packing disproves.
    if (r.verdict == outcome::violations || r.verdict == outcome::refuted || claim_beaten)
        return category::solver_wrong;
    if (r.verdict == outcome::valid && solver_bins(r) >= 0) {
        if (r.status == "OPTIMUM FOUND") return category::optimal_proved;
        if (r.optimal_by_bound) return category::optimal_by_bound;
        return category::feasible; // whatever its status, even none
    }
    if (claims_no_packing(r)) return category::infeasible_by_solver; // not refuted
    // No answer, and the solver ended by a signal not the harness's, or
    // failed with a status of its own and no status line; a solver that
    // says "s UNKNOWN" and exits with 1 (clasp at its own limit) answered.
    const bool signalled = r.solver_exit >= signal_base;
    const bool failed = r.solver_exit != 0 && r.status.empty();
    if (gave_nothing(r) && (signalled || failed)) return category::crash;
    if (r.verdict == outcome::no_solution)
        return r.no_packing_exists ? category::infeasible_by_decoder : category::no_answer;
    // Malformed: an answer with nothing of a solver's in it is the
    // solver's; one cut short, another instance's, or a claim of a
    // solution without its values, the harness's.
    return empty_answer(r) ? category::no_answer : category::harness_fault;
}
