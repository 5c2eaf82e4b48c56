// The model's objective and its constraint families, in the order they are
// written.
#pragma once

#include <cstdint>
#include <vector>

#include "instance.hpp"
#include "numbering.hpp"
#include "opb_writer.hpp"

// The exact sum of a list of weights; 128 bits cannot overflow for fewer than
// 2^63 values of 64 bits.
__int128 total_weight(const weight_list& weights);

// min: the number of bins used.
void write_objective(opb_writer& w, const instance& inst);
// Per resource, the capacities of the used bins cover the total demand.
void write_coverage_constraints(opb_writer& w, const instance& inst);
// Per resource and bin, the demands placed in the bin stay within its
// capacity if it is used, and within 0 if not.
void write_bin_capacity_constraints(opb_writer& w, const instance& inst);
// Per item, at least one bin and at most one bin.
void write_assignment_constraints(opb_writer& w, const instance& inst);

// The whole model in its order: the size line, the objective, the coverage,
// per-bin and assignment constraints, and the closing size line, which counts
// the constraints actually written.
void write_model(opb_writer& w, const instance& inst, std::int64_t variables,
                 std::int64_t constraints);
