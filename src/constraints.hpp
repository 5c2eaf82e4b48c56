// The model's objective and its constraint families, in the order they are
// written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "instance.hpp"
#include "large_memory.hpp"
#include "numbering.hpp"
#include "opb_writer.hpp"

// What writing the model takes besides the instance and the writer's buffer,
// all of it taken before anything is written, so that running out of memory
// never leaves a partial model.
struct model_memory {
    // The demands' term prefixes, packed, for more than one bin: both
    // resources' pass through one buffer, sized for the larger.
    std::unique_ptr<char[], free_release> prefixes;
    // One index counter per bin for the assignment constraints, for up to
    // max_counted_bins bins.
    std::vector<decimal_counter> counters;
};

constexpr std::int64_t max_counted_bins = 16384; // 56 bytes each

// Takes the memory for inst's model; throws std::bad_alloc when there is
// none.
void prepare_model(const instance& inst, model_memory& memory);

// min: the number of bins used.
void write_objective(opb_writer& w, const instance& inst);
// Per resource, the capacities of the used bins cover the total demand.
void write_coverage_constraints(opb_writer& w, const instance& inst);
// Per resource and bin, the demands placed in the bin stay within its
// capacity if it is used, and within 0 if not.
void write_bin_capacity_constraints(opb_writer& w, const instance& inst, model_memory& memory);
// Per item, at least one bin and at most one bin.
void write_assignment_constraints(opb_writer& w, const instance& inst, model_memory& memory);

// The whole model in its order: the size line, the objective, the coverage,
// per-bin and assignment constraints, and the closing size line, which counts
// the constraints actually written.
void write_model(opb_writer& w, const instance& inst, model_memory& memory, std::int64_t variables,
                 std::int64_t constraints);
