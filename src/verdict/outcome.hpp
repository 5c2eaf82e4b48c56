// The outcomes of a run, as the decoder judges an answer and the campaign
// records a run: one name each, in one table, the names the decoder's JSON
// and the campaign's runs.csv both write.
#pragma once

#include <string_view>

enum class outcome {
    // The decoder's verdicts on a solver's answer.
    valid,       // a packing that keeps every rule, or none claimed and none refuted
    violations,  // a packing that breaks a rule
    refuted,     // a claim the decoder disproves (an optimum first fit beats, say)
    malformed,   // no answer a solver could have given for this instance
    no_solution, // the solver gave no packing
    // The campaign's own: why a run has no verdict of the decoder's.
    bad_instance,   // the translator refused the instance
    decoder_failed, // the decoder gave no verdict
};

// The outcome's name, as written: "valid", "no_solution", ...
std::string_view outcome_name(outcome o);

// The outcome of that name; false when no outcome has it.
bool outcome_named(std::string_view name, outcome& o);
