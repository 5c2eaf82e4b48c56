#include "constraints.hpp"

namespace {

// The term prefixes of one list of weights, formatted once: each is a length
// byte followed by its text, packed one after another in list order, with
// room at the end for a fixed-size copy of the last.
std::vector<char> packed_prefixes(const std::vector<std::int64_t>& weights, bool negated) {
    // Sized exactly first, then formatted in place.
    std::size_t size = prefix_copy_chars;
    for (std::int64_t weight : weights) size += 1 + term_prefix_length(weight, negated);
    std::vector<char> packed(size, ' ');
    char* p = packed.data();
    for (std::int64_t weight : weights) {
        std::size_t length = format_term_prefix(p + 1, weight, negated);
        *p = static_cast<char>(length);
        p += 1 + length;
    }
    return packed;
}

// One resource's per-bin constraints: for bin i,
//   sum over j of demand[j] ~assign_var(i, j) + capacity[i] bin_var(i) >= total.
void write_resource_constraints(opb_writer& w, const instance& inst,
                                const std::vector<std::int64_t>& capacity,
                                const std::vector<std::int64_t>& demand) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    char end[max_end_chars];
    const std::size_t end_length = format_constraint_end(end, total_weight(demand));
    const std::vector<char> prefixes = packed_prefixes(demand, true);
    decimal_counter index;
    for (std::int64_t i = 1; i <= n; ++i) {
        counter_set(index, static_cast<std::uint64_t>(assign_var(n, m, i, 1)));
        const char* p = prefixes.data();
        term_run run = begin_run(w);
        for (std::int64_t j = 1; j <= m; ++j) {
            std::size_t length = static_cast<unsigned char>(*p);
            run_room(w, run);
            run_term(run, p + 1, length, index);
            p += 1 + length;
            counter_increment(index);
        }
        end_run(w, run);
        write_term(w, capacity[i - 1], bin_var(i));
        put_constraint_end(w, end, end_length);
    }
}

// The prefixes of the terms with coefficient 1, padded for a fixed-size copy.
const char positive_one[prefix_copy_chars] = "+1 x";
const char negative_one[prefix_copy_chars] = "+1 ~x";

} // namespace

__int128 total_weight(const std::vector<std::int64_t>& weights) {
    __int128 sum = 0;
    for (std::int64_t weight : weights) sum += weight;
    return sum;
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
    for (std::int64_t i = 1; i <= inst.bin_count; ++i)
        write_term(w, inst.capacity1[i - 1], bin_var(i));
    end_constraint(w, total_weight(inst.demand1));
    for (std::int64_t i = 1; i <= inst.bin_count; ++i)
        write_term(w, inst.capacity2[i - 1], bin_var(i));
    end_constraint(w, total_weight(inst.demand2));
}

void write_bin_capacity_constraints(opb_writer& w, const instance& inst) {
    write_resource_constraints(w, inst, inst.capacity1, inst.demand1);
    write_resource_constraints(w, inst, inst.capacity2, inst.demand2);
}

void write_assignment_constraints(opb_writer& w, const instance& inst) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    // Item j's placement variables are assign_var(i, j) for i = 1 to n; one
    // counter per bin steps them all from one item to the next.
    char at_least[max_end_chars], at_most[max_end_chars];
    const std::size_t at_least_length = format_constraint_end(at_least, 1);
    const std::size_t at_most_length = format_constraint_end(at_most, n - 1);
    std::vector<decimal_counter> index(static_cast<std::size_t>(n));
    for (std::int64_t i = 1; i <= n; ++i)
        counter_set(index[i - 1], static_cast<std::uint64_t>(assign_var(n, m, i, 1)));
    for (std::int64_t j = 1; j <= m; ++j) {
        term_run run = begin_run(w);
        for (const decimal_counter& c : index) {
            run_room(w, run);
            run_term(run, positive_one, 4, c);
        }
        end_run(w, run);
        put_constraint_end(w, at_least, at_least_length);
        run = begin_run(w);
        for (const decimal_counter& c : index) {
            run_room(w, run);
            run_term(run, negative_one, 5, c);
        }
        end_run(w, run);
        put_constraint_end(w, at_most, at_most_length);
        for (decimal_counter& c : index) counter_increment(c);
    }
}

void write_model(opb_writer& w, const instance& inst, std::int64_t variables,
                 std::int64_t constraints) {
    write_header(w, variables, constraints);
    write_objective(w, inst);
    write_coverage_constraints(w, inst);
    write_bin_capacity_constraints(w, inst);
    write_assignment_constraints(w, inst);
    write_header(w, variables, w.constraint_count);
}
