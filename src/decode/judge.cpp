// The verdict on a solver's answer, judged from the inputs and the bounds.
#include "decode/judge.hpp"

#include <utility>

#include "decode/output.hpp"
#include "instance/numbering.hpp"

namespace {

const char refuted_note[] = "found by pack2opb-decode; the solver reported no solution";
const char refuted_optimum_note[] =
    "found by pack2opb-decode; the solver claimed an optimum with more bins";
const char answered_note[] = "found by pack2opb-decode; the solver found no packing";

std::string bins_text(std::int64_t k) {
    return std::to_string(k) + (k == 1 ? " bin" : " bins");
}

// The verdict's outcome and exit status.
void end_as(verdict& v, outcome result, decode_exit status) {
    v.result = result;
    v.status = status;
}

// First fit's packing is the one printed.
void print_first_fit(verdict& v, const char* note) {
    v.printed = v.found_here = true;
    v.p = v.proved.first_fit;
    v.note = note;
}

// Whether the answer shows the harness's fault rather than the solver's, for
// an answer whose form reads: one that holds no solver output at all
// (nothing of kind "s", "v" or "o": empty, a shell's message, the model
// itself); one whose status claims a solution that no "v" line gives (its
// values turned off); one with no status line whose values stop before the
// model's last variable and leave items in no bin (cut short at a line's
// end). The message, or "" for none.
std::string harness_fault(const decode_input& in) {
    const solver_answer& answer = in.answer;
    const bool claims = answer.status == "OPTIMUM FOUND" || answer.status == "SATISFIABLE";
    if (claims && !answer.has_values)
        return "line " + std::to_string(answer.status_line) + ": 's " + answer.status +
               "' claims a solution, but no 'v' line gives its values: were they turned off?";
    if (answer.status_line == 0 && !answer.has_values && !answer.has_objective) {
        if (answer.skipped_lines == 0)
            return "the answer holds no solver output: no line of kind s, o or v";
        std::string first = quoted_excerpt(answer.first_skipped_text);
        if (answer.first_skipped_cut) first.insert(first.size() - 1, "...");
        if (answer.first_skipped_line == 1 &&
            answer.first_skipped_text.rfind("* #variable=", 0) == 0)
            return "the answer is a model, not a solver's answer: its line 1 is " + first;
        return "the answer holds no solver output, no line of kind s, o or v: its line " +
               std::to_string(answer.first_skipped_line) + " is " + first;
    }
    if (answer.status_line != 0 || !answer.has_values || answer.range_fault_count > 0) return "";
    if (highest_given(answer.values) >= in.variables) return ""; // no decode needed to tell
    packing p;
    report silent;
    std::int64_t highest = 0;
    decode_packing(in.inst, in.names, answer, "", p, silent, highest);
    if (count_of(silent, violation_kind::in_no_bin) == 0) return "";
    const std::string given = highest == 0 ? "gives no variable a value"
                                           : "gives values only up to x" + std::to_string(highest) +
                                                 " of the model's " + std::to_string(in.variables);
    return "the answer has no status line and " + given +
           ", leaving items in no bin: it may have been cut short";
}

// "s UNSATISFIABLE": first fit's second opinion.
void claim_of_no_solution(const decode_input& in, verdict& v, report& rep) {
    const proof& proved = v.proved;
    if (proved.first_fit_found) {
        report_line(rep, "the solver reported no solution, but a packing with " +
                             bins_text(proved.first_fit.bins_used) + " exists");
        end_as(v, outcome::refuted, decode_exit::solver_wrong);
        print_first_fit(v, refuted_note);
        return;
    }
    report_note(rep, "the solver reported no solution (s UNSATISFIABLE)");
    if (proved.bound.possible)
        report_note(rep, "no packing found by first fit either");
    else
        report_note(rep, "confirmed: " + no_packing_reason(proved.bound, in.names));
    end_as(v, outcome::no_solution, decode_exit::no_solution);
}

// The answer gives no values: first fit answers if it can.
void nothing_found(const decode_input& in, verdict& v, report& rep) {
    end_as(v, outcome::no_solution, decode_exit::no_solution);
    if (v.proved.first_fit_found) {
        report_note(rep, "the solver found no packing; first fit finds one with " +
                             bins_text(v.proved.first_fit.bins_used));
        print_first_fit(v, answered_note);
        return;
    }
    const std::string& status = in.answer.status;
    if (status == "UNKNOWN" || status == "UNSUPPORTED")
        report_note(rep, "the solver reported no solution (s " + status + ")");
    else
        report_note(rep, "the answer holds no solution (no 'v' line)");
}

// "the answer NAMED but the model of INSTANCE has V (n bins, m items): is
// it the answer for another instance?"
std::string another_instance_line(const decode_input& in, const std::string& named) {
    const instance& inst = in.inst;
    return "the answer " + named + " but the model of " + in.instance_name + " has " +
           std::to_string(in.variables) + " (" + bins_text(inst.bin_count) + ", " +
           std::to_string(inst.item_count) + (inst.item_count == 1 ? " item" : " items") +
           "): is it the answer for another instance?";
}

// What an answer names above the model's variables, which makes it another
// instance's; "" when it names nothing above them (x0 is below).
std::string named_above(const solver_answer& answer) {
    if (answer.beyond_64_bits) return "names variables beyond x9223372036854775807";
    if (answer.highest_out_of_range > 0)
        return "names variables up to x" + std::to_string(answer.highest_out_of_range);
    return "";
}

// Another instance's answer: its cause first and alone, then how many
// literals are out of range, instead of the violations.
void another_instances(const decode_input& in, const std::string& above, verdict& v, report& rep) {
    const solver_answer& answer = in.answer;
    v.hint = another_instance_line(in, above);
    v.malformed = v.hint;
    report_aside(rep, v.hint);
    count_violation(rep, violation_kind::out_of_range, answer.range_fault_count);
    const range_fault& first = answer.range_faults[0];
    report_note(rep, in.answer_name + ": " + std::to_string(answer.range_fault_count) +
                         (answer.range_fault_count == 1 ? " literal is" : " literals are") +
                         " out of range 1 to " + std::to_string(in.variables) +
                         ", the first on line " + std::to_string(first.line) + ": x" +
                         first.variable);
    end_as(v, outcome::malformed, decode_exit::malformed_answer);
}

// The same line for an answer that names nothing above the model's but
// leaves items in no bin and names none as high as the model's last, as one
// for a smaller instance does; "" otherwise.
std::string another_instance_hint(const decode_input& in, const report& rep,
                                  std::int64_t highest_given) {
    if (count_of(rep, violation_kind::in_no_bin) == 0 || highest_given >= in.variables) return "";
    if (highest_given > 0)
        return another_instance_line(in, "names variables up to x" + std::to_string(highest_given));
    if (in.answer.range_fault_count == 0) return another_instance_line(in, "names no variable");
    return "";
}

// A valid packing of the solver's: what the solver claims of it, and
// whether first fit beats it, which refutes a claimed optimum.
void judge_valid_packing(const decode_input& in, verdict& v, report& rep) {
    const solver_answer& answer = in.answer;
    const proof& proved = v.proved;
    end_as(v, outcome::valid, decode_exit::valid);
    v.printed = true;
    // Values the solver gave without claiming them a solution.
    if (answer.status_line == 0)
        v.note = "the answer has no status line: the solver did not claim this packing";
    else if (answer.status != "SATISFIABLE" && answer.status != "OPTIMUM FOUND")
        v.note = "the solver did not claim this packing (s " + answer.status + ")";
    if (!proved.first_fit_found || proved.first_fit.bins_used >= v.p.bins_used) return;
    const std::int64_t fewer = proved.first_fit.bins_used;
    if (answer.status != "OPTIMUM FOUND") {
        v.first_fit_note = "first fit finds a packing with " + bins_text(fewer) +
                           ", fewer than the solver's " + std::to_string(v.p.bins_used);
        return;
    }
    report_line(rep, "the solver claims its " + bins_text(v.p.bins_used) +
                         " are the fewest possible (s OPTIMUM FOUND), but first fit finds a "
                         "packing with " +
                         bins_text(fewer));
    end_as(v, outcome::refuted, decode_exit::solver_wrong);
    print_first_fit(v, refuted_optimum_note);
}

// The solver's values, checked against the instance and its claim.
void judge_values(const decode_input& in, verdict& v, report& rep) {
    std::int64_t highest_given = 0;
    const bool passes =
        decode_packing(in.inst, in.names, in.answer, in.answer_name, v.p, rep, highest_given) == 0;
    v.hint = another_instance_hint(in, rep, highest_given);
    if (!v.hint.empty()) report_aside(rep, v.hint);
    if (!passes) {
        end_as(v, outcome::violations, decode_exit::solver_wrong);
        return;
    }
    list_contents(in.inst, v.p);
    judge_valid_packing(in, v, rep);
}

} // namespace

verdict judge(const decode_input& in, proof proved, report& rep) {
    verdict v;
    v.proved = std::move(proved);
    const std::string fault = in.answer_read ? harness_fault(in) : in.answer_error;
    if (!fault.empty()) {
        v.malformed = in.answer_name + ": " + fault;
        report_aside(rep, v.malformed);
        end_as(v, outcome::malformed, decode_exit::malformed_answer);
    } else if (in.answer.status == "UNSATISFIABLE") {
        claim_of_no_solution(in, v, rep);
    } else if (!in.answer.has_values) {
        nothing_found(in, v, rep);
    } else if (const std::string above = named_above(in.answer); !above.empty()) {
        another_instances(in, above, v, rep);
    } else {
        judge_values(in, v, rep);
    }
    return v;
}
