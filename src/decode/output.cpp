#include "decode/output.hpp"

#include <algorithm>

#include "decode/bound_words.hpp"
#include "decode/text_forms.hpp"
#include "io/decimal.hpp"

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

void put_string_or_null(byte_sink& w, const std::string* text) {
    if (text)
        put_json_string(w, *text);
    else
        put_string(w, "null");
}

// A word of a fixed set, which needs no escaping, in quotes; or null.
void put_string_or_null(byte_sink& w, const char* word) {
    if (!word) {
        put_string(w, "null");
        return;
    }
    put_string(w, "\"");
    put_string(w, word);
    put_string(w, "\"");
}

// Lines as a JSON array, one an indented line.
void put_lines(byte_sink& w, const std::vector<std::string>& lines) {
    put_string(w, "[");
    for (std::size_t k = 0; k < lines.size(); ++k) {
        put_string(w, k == 0 ? "\n    " : ",\n    ");
        put_json_string(w, lines[k]);
    }
    put_string(w, lines.empty() ? "]" : "\n  ]");
}

} // namespace

std::string packing_summary(const instance& inst, const instance_names& names, const packing& p,
                            const packing_bound& bound, const solver_answer* claimed) {
    std::string summary =
        std::to_string(p.bins_used) + " of " + std::to_string(inst.bin_count) + " bins used" +
        (p.bins_used == bound.bins ? ", the fewest possible: " : "; ") + bound_text(bound, names);
    if (!claimed) return summary;
    if (claimed->status == "OPTIMUM FOUND")
        return summary + "; proved optimal by the solver (s OPTIMUM FOUND)";
    summary += "; not proved optimal by the solver";
    return claimed->status_line == 0 ? summary : summary + " (s " + claimed->status + ")";
}

std::string bound_text(const packing_bound& bound, const instance_names& names) {
    return "the lower bound is " + std::to_string(bound.bins) + " (" +
           bound_kind_words(bound.decided_by, names) + ")";
}

std::string bound_summary(const packing_bound& bound, const instance_names& names) {
    if (bound.possible) return bound_text(bound, names);
    return "no packing exists: " + no_packing_reason(bound, names);
}

std::string no_packing_reason(const packing_bound& bound, const instance_names& names) {
    if (!bound.unfit.empty())
        return bound.unfit.size() == 1
                   ? std::string("an item fits in no bin")
                   : std::to_string(bound.unfit.size()) + " items fit in no bin";
    if (bound.too_few_bins)
        return "any packing needs at least " + std::to_string(bound.bins) + " bins (" +
               bound_kind_words(bound.decided_by, names) + "), more than there are";
    const int r = bound.short_resource - 1;
    const std::string which = resource_adjective(names, r);
    return "the " + which + " capacities of all bins add up to " +
           int128_decimal(bound.all_capacity[r]) + ", less than the total " + which + " demand " +
           int128_decimal(bound.total[r]);
}

std::string no_packing_heading(const solver_answer& answer, bool readable) {
    if (!readable) return "no packing: the answer is malformed";
    if (answer.status == "UNSATISFIABLE")
        return "no packing: the solver reported no solution (s UNSATISFIABLE)";
    if (answer.has_values) return "no packing: the solver's values violate the instance";
    if (answer.status_line != 0)
        return "no packing: the solver gave no values (s " + answer.status + ")";
    return "no packing: the answer holds no values";
}

void write_text(byte_sink& w, const instance& inst, const instance_names& names, const packing& p,
                const std::string& summary, const std::string& note) {
    // Two passes: the widths of the columns, then the lines.
    std::size_t widths[3] = {0, 0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
            if (w.error != 0) return; // a failed write ends the run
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
    put_string(w, summary + "\n");
    if (!note.empty()) put_string(w, note + "\n");
}

void write_json(byte_sink& w, const instance& inst, const instance_names& names,
                const json_summary& s) {
    const solver_answer& a = *s.answer;
    put_string(w, "{\n  \"outcome\": ");
    put_string_or_null(w, s.outcome);
    put_string(w, ",\n  \"instance\": ");
    put_json_string(w, *s.instance_path);
    put_string(w, ",\n  \"answer\": ");
    put_json_string(w, *s.answer_path);
    put_string(w, ",\n  \"status\": ");
    put_string_or_null(w, a.status_line == 0 ? nullptr : &a.status);
    put_string(w, ",\n  \"objective\": ");
    put_number_or_null(w, a.has_objective, a.objective);
    put_string(w, ",\n  \"bin_count\": ");
    put_number(w, inst.bin_count);
    // The order of the loads and capacities of "bins".
    put_string(w, ",\n  \"resources\": [");
    put_json_string(w, names.resources[0]);
    put_string(w, ", ");
    put_json_string(w, names.resources[1]);
    put_string(w, "]");
    // Known also when it exceeds the bins there are, which proves that no
    // packing exists; not where an item fits in no bin or a resource falls
    // short, which decide that first.
    const bool bound_known = s.bound->possible || s.bound->too_few_bins;
    put_string(w, ",\n  \"lower_bound\": ");
    put_number_or_null(w, bound_known, s.bound->bins);
    put_string(w, ",\n  \"bound_by\": ");
    put_string_or_null(w, bound_known ? bound_kind_name(s.bound->decided_by) : nullptr);
    // The pattern bound's certificate, which anyone can check with a
    // knapsack of their own.
    put_string(w, ",\n  \"bound_certificate\": ");
    if (s.certificate) {
        const bound_certificate& c = *s.certificate;
        put_string(w, "{\"weights\": [");
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            if (k > 0) put_string(w, ", ");
            put_number(w, c.weights[k]);
        }
        put_string(w, "], \"bin_values\": [");
        for (std::size_t k = 0; k < c.bin_values.size(); ++k) {
            if (k > 0) put_string(w, ", ");
            put_number(w, c.bin_values[k]);
        }
        put_string(w, "], \"total\": ");
        put_number(w, c.total);
        put_string(w, "}");
    } else {
        put_string(w, "null");
    }
    // Whatever the answer: an item that fits in no bin, a resource short
    // in all bins together, or a bound above the bins there are.
    put_string(w, ",\n  \"no_packing_exists\": ");
    put_string(w, s.bound->possible ? "false" : "true");
    put_string(w, ",\n  \"first_fit_bins\": ");
    put_number_or_null(w, s.first_fit_bins >= 0, s.first_fit_bins);
    put_string(w, ",\n  \"malformed\": ");
    put_string_or_null(w, s.malformed);
    put_string(w, ",\n  \"skipped_lines\": {\"count\": ");
    put_number(w, a.skipped_lines);
    put_string(w, ", \"first_line\": ");
    put_number_or_null(w, a.skipped_lines > 0, a.first_skipped_line);
    put_string(w, ", \"first_text\": ");
    if (a.skipped_lines > 0) {
        put_json_string(w, a.first_skipped_text, a.first_skipped_cut ? "..." : "");
    } else {
        put_string(w, "null");
    }
    put_string(w, "},\n  \"violations\": ");
    put_lines(w, *s.lines);
    put_string(w, ",\n  \"violation_counts\": {");
    for (int k = 0; k < violation_kinds; ++k) {
        put_string(w, k == 0 ? "\"" : ", \"");
        put_string(w, violation_kind_name(static_cast<violation_kind>(k)));
        put_string(w, "\": ");
        put_number(w, s.rep->counts[k]);
    }
    put_string(w, "},\n  \"hint\": ");
    put_string_or_null(w, s.hint);
    put_string(w, ",\n  \"notes\": ");
    put_lines(w, *s.notes);
    put_string(w, ",\n  \"items_fitting_no_bin\": ");
    put_number(w, static_cast<std::int64_t>(s.bound->unfit.size()));
    put_string(w, ",\n  \"text_after_last_item\": ");
    if (s.tail->line != 0) {
        put_string(w, "{\"line\": ");
        put_number(w, s.tail->line);
        put_string(w, ", \"text\": ");
        put_json_string(w, s.tail->text);
        put_string(w, "}");
    } else {
        put_string(w, "null");
    }
    if (s.found_here) put_string(w, ",\n  \"found_by\": \"pack2opb-decode\"");
    const packing* p = s.p;
    if (!p) {
        put_string(
            w, ",\n  \"bins_used\": null,\n  \"optimal_by_bound\": null,\n  \"bins\": null\n}\n");
        return;
    }
    put_string(w, ",\n  \"bins_used\": ");
    put_number(w, p->bins_used);
    put_string(w, ",\n  \"optimal_by_bound\": ");
    put_string(w, p->bins_used == s.bound->bins ? "true" : "false");
    put_string(w, ",\n  \"bins\": [");
    bool first_bin = true;
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        if (!listed(*p, i)) continue;
        if (w.error != 0) return; // a failed write ends the run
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
