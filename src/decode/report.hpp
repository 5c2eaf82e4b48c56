// The lines that explain an outcome. Each goes to standard error as
// "pack2opb-decode: LINE" the moment it is found and, where a document is
// written at the end (JSON or a drawing), into a list kept for it: the
// violations of the instance or of the solver's claim in one, and every
// other line (confirmations, first fit's findings, warnings) in another. Of
// each kind of violation only the first few are listed, and all are counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/byte_sink.hpp"

enum class violation_kind {
    out_of_range,
    given_both_ways,
    in_no_bin,
    in_several_bins,
    over_capacity,
    loaded_unused_bin,
    wrong_objective,
};
constexpr int violation_kinds = 7;

// Where kind k stands in a list of every kind.
constexpr int kind_index(violation_kind k) {
    return static_cast<int>(k);
}

// How many violations of one kind are listed; the rest are counted.
constexpr std::int64_t listed_per_kind = 10;

struct report {
    byte_sink* err = nullptr;                  // null: lines are only counted
    std::vector<std::string>* kept = nullptr;  // the violations, for a document, or null
    std::vector<std::string>* noted = nullptr; // the other lines, for a document, or null
    std::int64_t lines = 0;
    std::int64_t counts[violation_kinds] = {};
};

// A report whose lines are also kept for a document written at the end:
// for JSON the violations in lines and the other lines in notes, for a
// drawing every line in lines, in order (rep.kept and rep.noted point to
// them). It points into itself, so it is made where it is used and never
// copied.
struct kept_report {
    report rep;
    std::vector<std::string> lines, notes;
    kept_report() = default;
    kept_report(const kept_report&) = delete;
    kept_report& operator=(const kept_report&) = delete;
};

// A violation of the instance or of the solver's claim.
void report_line(report& r, const std::string& line);
// Any other line.
void report_note(report& r, const std::string& line);
// A line for standard error alone, which no list keeps: a document gives it
// a field of its own.
void report_aside(report& r, const std::string& line);

inline std::int64_t count_of(const report& r, violation_kind k) {
    return r.counts[kind_index(k)];
}

// Counts `more` violations of kind k.
inline void count_violation(report& r, violation_kind k, std::int64_t more = 1) {
    r.counts[kind_index(k)] += more;
}

// Whether the violation of kind k just counted is among the first few of
// its kind, which are listed.
inline bool to_be_listed(const report& r, violation_kind k) {
    return count_of(r, k) <= listed_per_kind;
}

// "... and K more ..." for the violations of kind k that were not listed.
void report_unlisted(report& r, violation_kind k);

std::int64_t violation_count(const report& r);

// The word that names kind k in the JSON document.
const char* violation_kind_name(violation_kind k);
