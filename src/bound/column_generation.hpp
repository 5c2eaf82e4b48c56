// The column generation of the pattern bound: the LP over the patterns
// found so far (bound/pattern_lp.hpp), priced by the knapsack of each bin
// type (bound/knapsack.hpp) until no pattern cuts or the time runs out,
// keeping the weights that prove the most bins. Any weights prove the bins
// that the heaviest patterns of each type need to hold them all (the
// certificate's reading, and with one type Farley's bound), so the
// generation may stop anywhere: the proof is the certificate's
// (bound/certificate.hpp), made from the weights it keeps.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "bound/knapsack.hpp"
#include "bound/pattern_groups.hpp"
#include "bound/pattern_lp.hpp"

using generation_clock = std::chrono::steady_clock;

// The steps (cells times pieces) of the knapsacks' dynamic programmes,
// each about a nanosecond: the exact one's, in all the types together and
// never more than the time left takes, and the coarse one's that bounds
// the certificate's search cut short.
constexpr double exact_steps = 3e8, bound_steps = 3e7, steps_per_second = 1e9;
// The states of the knapsack's search (bound/sparse_knapsack.hpp) a
// second, about.
constexpr double states_per_second = 5e7;

// The generation's state from one round to the next.
struct column_generation {
    const pattern_groups* g;
    generation_clock::time_point start;
    double seconds;    // the budget, from start
    bool counts_types; // the LP counts the bins of each type: a packing is known
    // The first patterns: each shape alone, then the known packing's. Kept
    // for the whole run: freed at once, they leave the heap's top for the
    // LP's solves to trim and grow again, in thousands of page faults.
    std::vector<pattern> first;
    master_lp lp;
    knapsack_room room;               // the pricing's tables, kept
    std::vector<double> best_weights; // per shape, the weights that prove the most so far
    double best_bins = 0;             // what they prove, as a real number
    std::vector<double> heaviest;     // per type, a bound of its heaviest pattern, last priced
    std::vector<pattern> found;       // the patterns that the last pricing found
    bool exact = false;               // and whether it missed none that cuts
    double first_states;              // the states of a pricing's first search
};

// The seconds since the generation's start.
double seconds_spent(const column_generation& gen);

// Each type's share of `states`, and no more than the time left takes.
double states_left(const column_generation& gen, double states);

// Each type's share of the exact steps, and no more than the time left
// takes.
double exact_steps_left(const column_generation& gen);

// The generation set up and its first LP solved: false where a shape fits
// in no bin or the LP is not solved. Given a packing (per item its bin,
// 1-based) whose bins each hold what they are given, the LP counts the
// bins of each type, its patterns among the first; otherwise (an empty
// list, or one that does not fit) it lets every type have as many as it
// needs.
bool start_generation(const pattern_groups& g, const std::vector<std::int64_t>& bin_of,
                      generation_clock::time_point start, double seconds, column_generation& gen);

// Rounds of pricing and the LP until no pattern cuts, the budget runs out,
// the weights prove what the LP's value allows, or, with the bins counted,
// the LP cannot prove more than `beat` bins.
void run_generation(column_generation& gen, std::int64_t beat);
