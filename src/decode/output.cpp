// The decoder's text output and its JSON document, written from the verdict.
#include "decode/output.hpp"

#include <algorithm>
#include <string_view>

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

// One line of a JSON array of lines, each an indented line; count is how
// many stand before it.
void put_array_line(byte_sink& w, std::size_t& count, const std::string& line) {
    put_string(w, count++ == 0 ? "\n    " : ",\n    ");
    put_json_string(w, line);
}

// The end of an array of count lines.
void close_lines(byte_sink& w, std::size_t count) {
    put_string(w, count == 0 ? "]" : "\n  ]");
}

// " cores" after a load, where the resources are named, as the drawing's
// titles have it; "" otherwise.
std::string unit(const instance_names& names, int r) {
    return names.resources_named ? " " + resource_adjective(names, r) : "";
}

// One line per listed bin: its name, its loads against its capacities and
// its items, in columns.
void write_bins(byte_sink& w, const decode_input& in, const packing& p) {
    const instance& inst = in.inst;
    const instance_names& names = in.names;
    // Two passes: the widths of the columns, then the lines.
    std::size_t widths[3] = {0, 0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
            if (w.error != 0) return; // a failed write ends the run
            if (!listed(p, i)) continue;
            const bin_record capacity = bin_at(inst, i);
            const std::string name = shown_name(names.bins[i - 1]);
            const std::string first = int128_decimal(p.load1[i - 1]) + "/" +
                                      std::to_string(capacity.capacity1) + unit(names, 0);
            const std::string second = int128_decimal(p.load2[i - 1]) + "/" +
                                       std::to_string(capacity.capacity2) + unit(names, 1);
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

std::string verdict_summary(const decode_input& in, const verdict& v) {
    return packing_summary(in.inst, in.names, v.p, v.proved.bound,
                           v.found_here ? nullptr : &in.answer);
}

void write_text(byte_sink& w, const decode_input& in, const verdict& v) {
    if (!v.printed) {
        put_string(w, bound_summary(v.proved.bound, in.names) + "\n");
        return;
    }
    write_bins(w, in, v.p);
    put_string(w, verdict_summary(in, v) + "\n");
    if (!v.note.empty()) put_string(w, v.note + "\n");
    if (!v.first_fit_note.empty()) put_string(w, v.first_fit_note + "\n");
}

namespace {

// From "outcome" to "resources": the verdict, the operands, the solver's
// claim and the instance's size.
void put_json_head(byte_sink& w, const decode_input& in, const verdict& v) {
    const solver_answer& a = in.answer;
    const std::string_view name = outcome_name(v.result);
    put_string(w, "{\n  \"outcome\": \"");
    put_bytes(w, name.data(), name.size());
    put_string(w, "\",\n  \"instance\": ");
    put_json_string(w, in.instance_path);
    put_string(w, ",\n  \"answer\": ");
    put_json_string(w, in.answer_path);
    put_string(w, ",\n  \"status\": ");
    put_string_or_null(w, a.status_line == 0 ? nullptr : &a.status);
    put_string(w, ",\n  \"objective\": ");
    put_number_or_null(w, a.has_objective, a.objective);
    put_string(w, ",\n  \"bin_count\": ");
    put_number(w, in.inst.bin_count);
    // The order of the loads and capacities of "bins".
    put_string(w, ",\n  \"resources\": [");
    put_json_string(w, in.names.resources[0]);
    put_string(w, ", ");
    put_json_string(w, in.names.resources[1]);
    put_string(w, "]");
}

// From "lower_bound" to "first_fit_bins": what the instance proves.
void put_json_bounds(byte_sink& w, const proof& proved) {
    const packing_bound& bound = proved.bound;
    // Known also when it exceeds the bins there are, which proves that no
    // packing exists; not where an item fits in no bin or a resource falls
    // short, which decide that first.
    const bool bound_known = bound.possible || bound.too_few_bins;
    put_string(w, ",\n  \"lower_bound\": ");
    put_number_or_null(w, bound_known, bound.bins);
    put_string(w, ",\n  \"bound_by\": ");
    put_string_or_null(w, bound_known ? bound_kind_name(bound.decided_by) : nullptr);
    // The pattern bound's certificate, which anyone can check with a
    // knapsack of their own.
    put_string(w, ",\n  \"bound_certificate\": ");
    if (proved.certified) {
        const bound_certificate& c = proved.certificate;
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
        put_string(w, "], \"bin_values_exact\": [");
        for (std::size_t k = 0; k < c.value_exact.size(); ++k) {
            if (k > 0) put_string(w, ", ");
            put_string(w, c.value_exact[k] ? "true" : "false");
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
    put_string(w, bound.possible ? "false" : "true");
    put_string(w, ",\n  \"first_fit_bins\": ");
    put_number_or_null(w, proved.first_fit_found, proved.first_fit.bins_used);
}

// From the malformed answer's message to the text after the last item:
// what the inputs and the checks found wrong or worth saying, the
// verdict's notes after the report's.
void put_json_findings(byte_sink& w, const decode_input& in, const kept_report& kept,
                       const verdict& v) {
    const solver_answer& a = in.answer;
    put_string(w, ",\n  \"malformed\": ");
    put_string_or_null(w, v.malformed.empty() ? nullptr : &v.malformed);
    put_string(w, ",\n  \"skipped_lines\": {\"count\": ");
    put_number(w, a.skipped_lines);
    put_string(w, ", \"first_line\": ");
    put_number_or_null(w, a.skipped_lines > 0, a.first_skipped_line);
    put_string(w, ", \"first_text\": ");
    if (a.skipped_lines > 0)
        put_json_string(w, a.first_skipped_text, a.first_skipped_cut ? "..." : "");
    else
        put_string(w, "null");
    put_string(w, "},\n  \"violations\": [");
    std::size_t count = 0;
    for (const std::string& line : kept.lines) put_array_line(w, count, line);
    close_lines(w, count);
    put_string(w, ",\n  \"violation_counts\": {");
    for (int k = 0; k < violation_kinds; ++k) {
        put_string(w, k == 0 ? "\"" : ", \"");
        put_string(w, violation_kind_name(static_cast<violation_kind>(k)));
        put_string(w, "\": ");
        put_number(w, kept.rep.counts[k]);
    }
    put_string(w, "},\n  \"hint\": ");
    put_string_or_null(w, v.hint.empty() ? nullptr : &v.hint);
    put_string(w, ",\n  \"notes\": [");
    count = 0;
    for (const std::string& line : kept.notes) put_array_line(w, count, line);
    if (!v.note.empty()) put_array_line(w, count, v.note);
    if (!v.first_fit_note.empty()) put_array_line(w, count, v.first_fit_note);
    close_lines(w, count);
    put_string(w, ",\n  \"items_fitting_no_bin\": ");
    put_number(w, static_cast<std::int64_t>(v.proved.bound.unfit.size()));
    put_string(w, ",\n  \"text_after_last_item\": ");
    if (in.tail.line != 0) {
        put_string(w, "{\"line\": ");
        put_number(w, in.tail.line);
        put_string(w, ", \"text\": ");
        put_json_string(w, in.tail.text);
        put_string(w, "}");
    } else {
        put_string(w, "null");
    }
}

// From "found_by" to the end: the packing printed, bin by bin, or nulls.
void put_json_packing(byte_sink& w, const decode_input& in, const verdict& v) {
    if (v.found_here) put_string(w, ",\n  \"found_by\": \"pack2opb-decode\"");
    if (!v.printed) {
        put_string(
            w, ",\n  \"bins_used\": null,\n  \"optimal_by_bound\": null,\n  \"bins\": null\n}\n");
        return;
    }
    const packing& p = v.p;
    put_string(w, ",\n  \"bins_used\": ");
    put_number(w, p.bins_used);
    put_string(w, ",\n  \"optimal_by_bound\": ");
    put_string(w, p.bins_used == v.proved.bound.bins ? "true" : "false");
    put_string(w, ",\n  \"bins\": [");
    bool first_bin = true;
    for (std::int64_t i = 1; i <= in.inst.bin_count; ++i) {
        if (!listed(p, i)) continue;
        if (w.error != 0) return; // a failed write ends the run
        put_string(w, first_bin ? "\n    {\"name\": " : ",\n    {\"name\": ");
        first_bin = false;
        put_json_string(w, in.names.bins[i - 1]);
        put_string(w, p.used[i - 1] ? ", \"used\": true, \"loads\": ["
                                    : ", \"used\": false, \"loads\": [");
        put_number(w, p.load1[i - 1]);
        put_string(w, ", ");
        put_number(w, p.load2[i - 1]);
        put_string(w, "], \"capacities\": [");
        put_number(w, bin_at(in.inst, i).capacity1);
        put_string(w, ", ");
        put_number(w, bin_at(in.inst, i).capacity2);
        put_string(w, "], \"items\": [");
        for (std::int64_t k = p.first[i - 1]; k < p.first[i]; ++k) {
            if (k > p.first[i - 1]) put_string(w, ", ");
            put_json_string(w, in.names.items[p.items[k] - 1]);
        }
        put_string(w, "]}");
    }
    put_string(w, first_bin ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace

void write_json(byte_sink& w, const decode_input& in, const kept_report& kept, const verdict& v) {
    put_json_head(w, in, v);
    put_json_bounds(w, v.proved);
    put_json_findings(w, in, kept, v);
    put_json_packing(w, in, v);
}
