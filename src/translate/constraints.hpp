// The model's objective and its constraint families, in the order they are
// written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "instance/instance.hpp"
#include "instance/numbering.hpp"
#include "io/large_memory.hpp"
#include "translate/family_pieces.hpp"
#include "translate/opb_writer.hpp"

// What writing the model takes besides the instance and the writer's buffer,
// all of it taken before anything is written, so that running out of memory
// never leaves a partial model.
struct model_memory {
    // The demands' term prefixes, packed, for more than one bin: both
    // resources' pass through one buffer, sized for the larger; and where
    // every piece_cells-th prefix starts in it, for pieces that cut a bin's
    // line.
    std::unique_ptr<char[], free_release> prefixes;
    std::vector<std::size_t> prefix_starts;
    // For a single bin of at least small_prefix_items items: the prefixes of
    // the weights from 0 to small_prefix_weights - 1, formatted once, in
    // entries of small_prefix_entry bytes (a length, then the text), which
    // its terms copy instead of formatting each weight anew.
    std::unique_ptr<char[], free_release> small_prefixes;
    // The threads that write the pieces, the second one's writer, and one
    // index counter per bin for the assignment constraints, for up to
    // max_counted_bins bins, for each thread.
    writer_threads threads;
};

constexpr std::int64_t max_counted_bins = 16384; // 64 bytes each

constexpr std::size_t small_prefix_weights = 10000;
constexpr std::size_t small_prefix_entry = 16;
// The longest, "+9999 ~x", and its length byte.
static_assert(small_prefix_weights == 10000 && 1 + 8 <= small_prefix_entry,
              "a small weight's prefix fits its entry");
static_assert(small_prefix_entry + decimal_counter::copy_chars <= max_term_chars,
              "a term's fixed copies fit the room");
// Each term copied from the table saves about 2 ns; with fewer items, that
// would be little beside making the table.
constexpr std::int64_t small_prefix_items = 100000;

// Takes the memory for inst's model, written by w, and settles how many
// threads write it: more than one where the machine has the cores and the
// model is large enough to pay for them. Throws std::bad_alloc when there is
// no memory.
void prepare_model(const instance& inst, model_memory& memory, opb_writer& w);
// The same with the threads and the piece size given, which are kept.
void prepare_model_with(const instance& inst, model_memory& memory, int threads,
                        std::int64_t piece_cells);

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
