#include "output.hpp"

#include <algorithm>

#include "decimal.hpp"
#include "text_forms.hpp"

namespace {

void put_number(byte_sink& w, __int128 v) {
    char text[max_i128_chars];
    put_bytes(w, text, format_i128(text, v));
}

// v, or null when there is none.
void put_number_or_null(byte_sink& w, bool has, __int128 v) {
    if (has)
        put_number(w, v);
    else
        put_string(w, "null");
}

} // namespace

std::string packing_summary(const instance& inst, const packing& p, const capacity_bound& bound) {
    return std::to_string(p.bins_used) + " of " + std::to_string(inst.bin_count) + " bins used" +
           (p.bins_used == bound.bins ? ", the fewest possible:" : ";") +
           " the capacity bound is " + std::to_string(bound.bins);
}

void write_text(byte_sink& w, const instance& inst, const instance_names& names, const packing& p,
                const capacity_bound& bound, const std::string& note) {
    // Two passes: the widths of the columns, then the lines.
    std::size_t widths[3] = {0, 0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
            if (!listed(p, i)) continue;
            const bin_record capacity = bin_at(inst, i);
            const std::string name = shown_name(names.bins[i - 1]);
            const std::string first =
                int128_decimal(p.load1[i - 1]) + "/" + std::to_string(capacity.capacity1);
            const std::string second =
                int128_decimal(p.load2[i - 1]) + "/" + std::to_string(capacity.capacity2);
            if (pass == 0) {
                widths[0] = std::max(widths[0], name.size());
                widths[1] = std::max(widths[1], first.size());
                widths[2] = std::max(widths[2], second.size());
                continue;
            }
            std::string line = name + std::string(widths[0] - name.size(), ' ') + "  " +
                               std::string(widths[1] - first.size(), ' ') + first + "  " +
                               std::string(widths[2] - second.size(), ' ') + second;
            if (!p.used[i - 1]) line += "  unused";
            for (std::int64_t k = p.first[i - 1]; k < p.first[i]; ++k) {
                line += k == p.first[i - 1] ? "  " : " ";
                line += shown_name(names.items[p.items[k] - 1]);
                if (line.size() >= 4096) {
                    put_string(w, line);
                    line.clear();
                }
            }
            line += '\n';
            put_string(w, line);
        }
    }
    put_string(w, packing_summary(inst, p, bound) + "\n");
    if (!note.empty()) put_string(w, note + "\n");
}

void begin_json(byte_sink& w, const instance& inst, const solver_answer& answer,
                const capacity_bound& bound) {
    put_string(w, "{\n  \"status\": ");
    if (answer.status_line == 0)
        put_string(w, "null");
    else
        put_json_string(w, answer.status);
    put_string(w, ",\n  \"objective\": ");
    put_number_or_null(w, answer.has_objective, answer.objective);
    put_string(w, ",\n  \"bin_count\": ");
    put_number(w, inst.bin_count);
    put_string(w, ",\n  \"lower_bound\": ");
    put_number_or_null(w, bound.possible, bound.bins);
    put_string(w, ",\n  \"violations\": [");
}

void end_json(byte_sink& w, const instance& inst, const instance_names& names, const packing* p,
              const capacity_bound& bound, bool found_here, std::int64_t violations) {
    put_string(w, violations > 0 ? "\n  ]" : "]");
    if (found_here) put_string(w, ",\n  \"found_by\": \"pack2opb-decode\"");
    if (!p) {
        put_string(
            w, ",\n  \"bins_used\": null,\n  \"optimal_by_bound\": null,\n  \"bins\": null\n}\n");
        return;
    }
    put_string(w, ",\n  \"bins_used\": ");
    put_number(w, p->bins_used);
    put_string(w, ",\n  \"optimal_by_bound\": ");
    put_string(w, p->bins_used == bound.bins ? "true" : "false");
    put_string(w, ",\n  \"bins\": [");
    bool first_bin = true;
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        if (!listed(*p, i)) continue;
        put_string(w, first_bin ? "\n    {\"name\": " : ",\n    {\"name\": ");
        first_bin = false;
        put_json_string(w, names.bins[i - 1]);
        put_string(w, p->used[i - 1] ? ", \"used\": true, \"loads\": ["
                                     : ", \"used\": false, \"loads\": [");
        put_number(w, p->load1[i - 1]);
        put_string(w, ", ");
        put_number(w, p->load2[i - 1]);
        put_string(w, "], \"capacities\": [");
        put_number(w, bin_at(inst, i).capacity1);
        put_string(w, ", ");
        put_number(w, bin_at(inst, i).capacity2);
        put_string(w, "], \"items\": [");
        for (std::int64_t k = p->first[i - 1]; k < p->first[i]; ++k) {
            if (k > p->first[i - 1]) put_string(w, ", ");
            put_json_string(w, names.items[p->items[k] - 1]);
        }
        put_string(w, "]}");
    }
    put_string(w, first_bin ? "]\n}\n" : "\n  ]\n}\n");
}
