#include "constraints.hpp"

namespace {

// The term prefixes of one list of weights, formatted once: each is a length
// byte followed by its text, packed one after another in list order.
std::vector<char> packed_prefixes(const std::vector<std::int64_t>& weights, bool negated) {
    std::vector<char> packed;
    packed.reserve(weights.size() * 8);
    char text[max_prefix_chars];
    for (std::int64_t weight : weights) {
        std::size_t length = format_term_prefix(text, weight, negated);
        packed.push_back(static_cast<char>(length));
        packed.insert(packed.end(), text, text + length);
    }
    return packed;
}

// One resource's per-bin constraints: for bin i,
//   sum over j of demand[j] ~assign_var(i, j) + capacity[i] bin_var(i) >= total.
void write_resource_constraints(opb_writer& w, const instance& inst,
                                const std::vector<std::int64_t>& capacity,
                                const std::vector<std::int64_t>& demand) {
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    const __int128 total = total_weight(demand);
    const std::vector<char> prefixes = packed_prefixes(demand, true);
    decimal_counter index;
    for (std::int64_t i = 1; i <= n; ++i) {
        counter_set(index, static_cast<std::uint64_t>(assign_var(n, m, i, 1)));
        const char* p = prefixes.data();
        for (std::int64_t j = 1; j <= m; ++j) {
            std::size_t length = static_cast<unsigned char>(*p);
            put_term(w, p + 1, length, index);
            p += 1 + length;
            counter_increment(index);
        }
        write_term(w, capacity[i - 1], bin_var(i));
        end_constraint(w, total);
    }
}

} // namespace

__int128 total_weight(const std::vector<std::int64_t>& weights) {
    __int128 sum = 0;
    for (std::int64_t weight : weights) sum += weight;
    return sum;
}

void write_objective(opb_writer& w, const instance& inst) {
    static const char one[] = "+1 x";
    begin_objective(w);
    decimal_counter index;
    counter_set(index, 1);
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        put_term(w, one, sizeof one - 1, index);
        counter_increment(index);
    }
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
    static const char positive[] = "+1 x";
    static const char negative[] = "+1 ~x";
    const std::int64_t n = inst.bin_count, m = inst.item_count;
    // Item j's placement variables are assign_var(i, j) for i = 1 to n; one
    // counter per bin steps them all from one item to the next.
    std::vector<decimal_counter> index(static_cast<std::size_t>(n));
    for (std::int64_t i = 1; i <= n; ++i)
        counter_set(index[i - 1], static_cast<std::uint64_t>(assign_var(n, m, i, 1)));
    for (std::int64_t j = 1; j <= m; ++j) {
        for (const decimal_counter& c : index) put_term(w, positive, sizeof positive - 1, c);
        end_constraint(w, 1);
        for (const decimal_counter& c : index) put_term(w, negative, sizeof negative - 1, c);
        end_constraint(w, n - 1);
        for (decimal_counter& c : index) counter_increment(c);
    }
}
