#include "constraints.hpp"

#include <algorithm>
#include <memory>

#include "large_memory.hpp"

namespace {

// The term prefixes of one list of weights, formatted once: each is a length
// byte followed by its text, packed one after another in list order, with
// room at the end for a fixed-size copy of the last. Both resources' prefixes
// pass through one buffer, sized for the larger, so that its memory is
// fetched fresh only once.
std::size_t packed_size(const weight_list& weights) {
    std::size_t size = prefix_copy_chars;
    weight_cursor c = first_weight(weights);
    for (std::int64_t k = 0; k < weights.size; ++k)
        size += 1 + term_prefix_length(next_weight(c), true);
    return size;
}

void pack_prefixes(const weight_list& weights, char* p) {
    weight_cursor c = first_weight(weights);
    for (std::int64_t k = 0; k < weights.size; ++k) {
        std::size_t length = format_term_prefix(p + 1, next_weight(c), true);
        *p = static_cast<char>(length);
        p += 1 + length;
    }
    std::memset(p, ' ', prefix_copy_chars);
}

// Bin i's constraint for one resource:
//   sum over j of demand[j] ~assign_var(i, j) + capacity[i] bin_var(i) >= total.
// The demands' prefixes come packed when many bins share them; for a single
// bin they are formatted as they are written, which needs no memory.
void write_bin_terms(opb_writer& w, term_run& run, const char* prefixes, std::int64_t m,
                     decimal_counter& index) {
    const char* p = prefixes;
    for (std::int64_t j = 1; j <= m; ++j) {
        std::size_t length = static_cast<unsigned char>(*p);
        run_room(w, run);
        run_term(run, p + 1, length, index);
        p += 1 + length;
        counter_increment(index);
    }
}

void write_bin_terms(opb_writer& w, term_run& run, const weight_list& demand,
                     decimal_counter& index) {
    weight_cursor c = first_weight(demand);
    for (std::int64_t k = 0; k < demand.size; ++k) {
        run_room(w, run);
        run.pos += format_term_prefix(run.pos, next_weight(c), true);
        run.pos += counter_copy(run.pos, index);
        counter_increment(index);
    }
}

// "+C xI " with a bin's capacity C and its variable, the counter bin.
void write_capacity_term(opb_writer& w, term_run& run, std::int64_t capacity,
                         decimal_counter& bin) {
    run_room(w, run);
    run.pos += format_term_prefix(run.pos, capacity, false);
    run.pos += counter_copy(run.pos, bin);
    counter_increment(bin);
}

// prefixes, when not null, has room for the demands' packed prefixes. The
// assignment variables of bin i + 1 follow those of bin i, so one counter
// runs through all of them.
void write_resource_constraints(opb_writer& w, const instance& inst, const weight_list& capacity,
                                const weight_list& demand, char* prefixes) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    char end[max_end_chars] = {};
    const std::size_t end_length = format_constraint_end(end, demand.total);
    if (prefixes) pack_prefixes(demand, prefixes);
    decimal_counter index, bin;
    counter_set(index, static_cast<std::uint64_t>(assign_var(n, m, 1, 1)));
    counter_set(bin, static_cast<std::uint64_t>(bin_var(1)));
    term_run run = begin_run(w);
    for (std::int64_t i = 1; i <= n; ++i) {
        if (prefixes)
            write_bin_terms(w, run, prefixes, m, index);
        else
            write_bin_terms(w, run, demand, index);
        write_capacity_term(w, run, weight_at(capacity, i - 1), bin);
        run_constraint_end(w, run, end, end_length);
    }
    end_run(w, run);
}

// Per resource: sum over i of capacity[i] bin_var(i) >= total.
void write_coverage_constraint(opb_writer& w, const instance& inst, const weight_list& capacity,
                               const weight_list& demand) {
    decimal_counter bin;
    counter_set(bin, static_cast<std::uint64_t>(bin_var(1)));
    term_run run = begin_run(w);
    for (std::int64_t i = 1; i <= inst.bin_count; ++i)
        write_capacity_term(w, run, weight_at(capacity, i - 1), bin);
    end_run(w, run);
    end_constraint(w, demand.total);
}

// The prefixes of the terms with coefficient 1, padded for a fixed-size copy.
const char positive_one[prefix_copy_chars] = "+1 x";
const char negative_one[prefix_copy_chars] = "+1 ~x";

// Item j's terms over bins 1 to n, whose indices n + (i-1)m + j step by m.
void write_item_terms(opb_writer& w, term_run& run, const char* prefix, std::size_t prefix_length,
                      std::int64_t n, std::int64_t m, std::int64_t j) {
    stepped_decimal index;
    stepped_set(index, static_cast<std::uint64_t>(assign_var(n, m, 1, j)),
                static_cast<std::uint64_t>(m));
    for (std::int64_t i = 1; i <= n; ++i) {
        if (i > 1) stepped_advance(index);
        run_room(w, run);
        std::memcpy(run.pos, prefix, prefix_copy_chars);
        run.pos += prefix_length;
        run.pos += stepped_copy(run.pos, index);
    }
}

// The same terms from one counter per bin, each stepped by one from item to
// item: faster while the counters are few enough to stay in cache, and far
// larger than the instance when the bins are many.
void write_item_terms(opb_writer& w, term_run& run, const char* prefix, std::size_t prefix_length,
                      const std::vector<decimal_counter>& index) {
    for (const decimal_counter& c : index) {
        run_room(w, run);
        run_term(run, prefix, prefix_length, c);
    }
}

} // namespace

void prepare_model(const instance& inst, model_memory& memory) {
    // The prefixes pay when bins share them; one bin's are formatted as its
    // terms are written, which needs no memory.
    if (inst.bin_count > 1)
        memory.prefixes.reset(static_cast<char*>(
            allocate_large(std::max(packed_size(inst.demand1), packed_size(inst.demand2)))));
    if (inst.bin_count <= max_counted_bins)
        memory.counters.resize(static_cast<std::size_t>(inst.bin_count));
}

void write_objective(opb_writer& w, const instance& inst) {
    begin_objective(w);
    decimal_counter index;
    counter_set(index, 1);
    term_run run = begin_run(w);
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        run_room(w, run);
        run_term(run, positive_one, 4, index);
        counter_increment(index);
    }
    end_run(w, run);
    end_objective(w);
}

void write_coverage_constraints(opb_writer& w, const instance& inst) {
    write_coverage_constraint(w, inst, inst.capacity1, inst.demand1);
    write_coverage_constraint(w, inst, inst.capacity2, inst.demand2);
}

void write_bin_capacity_constraints(opb_writer& w, const instance& inst, model_memory& memory) {
    write_resource_constraints(w, inst, inst.capacity1, inst.demand1, memory.prefixes.get());
    write_resource_constraints(w, inst, inst.capacity2, inst.demand2, memory.prefixes.get());
}

void write_assignment_constraints(opb_writer& w, const instance& inst, model_memory& memory) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    char at_least[max_end_chars] = {}, at_most[max_end_chars] = {};
    const std::size_t at_least_length = format_constraint_end(at_least, 1);
    const std::size_t at_most_length = format_constraint_end(at_most, n - 1);
    // Counters where they were taken, else indices stepped by m.
    std::vector<decimal_counter>& index = memory.counters;
    const bool counted = static_cast<std::int64_t>(index.size()) == n;
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(index.size()); ++i)
        counter_set(index[i - 1], static_cast<std::uint64_t>(assign_var(n, m, i, 1)));
    term_run run = begin_run(w);
    for (std::int64_t j = 1; j <= m; ++j) {
        if (counted)
            write_item_terms(w, run, positive_one, 4, index);
        else
            write_item_terms(w, run, positive_one, 4, n, m, j);
        run_constraint_end(w, run, at_least, at_least_length);
        if (counted)
            write_item_terms(w, run, negative_one, 5, index);
        else
            write_item_terms(w, run, negative_one, 5, n, m, j);
        run_constraint_end(w, run, at_most, at_most_length);
        for (decimal_counter& c : index) counter_increment(c);
    }
    end_run(w, run);
}

void write_model(opb_writer& w, const instance& inst, model_memory& memory, std::int64_t variables,
                 std::int64_t constraints) {
    write_header(w, variables, constraints);
    write_objective(w, inst);
    write_coverage_constraints(w, inst);
    write_bin_capacity_constraints(w, inst, memory);
    write_assignment_constraints(w, inst, memory);
    write_header(w, variables, w.constraint_count);
}
