// The outcomes' names, in one table.
#include "verdict/outcome.hpp"

namespace {

struct named_outcome {
    outcome o;
    std::string_view name;
};

// Both lookups below search this table, so an outcome and its name convert back to each other as
// long as neither is repeated.
constexpr named_outcome names[] = {
    {outcome::valid, "valid"},
    {outcome::violations, "violations"},
    {outcome::refuted, "refuted"},
    {outcome::malformed, "malformed"},
    {outcome::no_solution, "no_solution"},
    {outcome::bad_instance, "bad_instance"},
    {outcome::decoder_failed, "decoder_failed"},
};

} // namespace

std::string_view outcome_name(outcome o) {
    for (const named_outcome& n : names)
        if (n.o == o) return n.name;
    return "decoder_failed"; // not reached: every outcome has its name above
}

bool outcome_named(std::string_view name, outcome& o) {
    for (const named_outcome& n : names) {
        if (n.name == name) {
            o = n.o;
            return true;
        }
    }
    // With no match, o keeps the value it came with. The comparison is exact: "Valid" names no
    // outcome.
    return false;
}
