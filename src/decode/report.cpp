// The report's lines, written and kept as they are found, and the words of
// each kind of violation.
#include "decode/report.hpp"

namespace {

// What the violations of each kind are, in the plural.
const char* const unlisted_words[violation_kinds] = {
    "literals out of range",   "variables given both true and false",
    "items in no bin",         "items in several bins",
    "loads beyond a capacity", "loads in bins not used",
    "objective values"};

// Looked up by kind_index, so the order must match violation_kind's enumerators; raising
// violation_kinds without adding a word here leaves a null pointer at the end.
const char* const kind_names[violation_kinds] = {
    "out_of_range",  "given_both_ways",   "in_no_bin",      "in_several_bins",
    "over_capacity", "loaded_unused_bin", "wrong_objective"};

} // namespace

namespace {

// A null list keeps nothing, and r.lines rises even when r.err is null too. The list gets the bare
// line, without prefix or newline.
void put_line(report& r, std::vector<std::string>* list, const std::string& line) {
    if (r.err) {
        put_string(*r.err, "pack2opb-decode: ");
        put_string(*r.err, line);
        put_bytes(*r.err, "\n", 1);
    }
    if (list) list->push_back(line);
    ++r.lines;
}

} // namespace

void report_line(report& r, const std::string& line) {
    put_line(r, r.kept, line);
}

void report_note(report& r, const std::string& line) {
    put_line(r, r.noted, line);
}

void report_aside(report& r, const std::string& line) {
    put_line(r, nullptr, line);
}

// Needs the kind's final count: 13 counted gives "... and 3 more", 10 or fewer gives no line. That
// line adds to r.lines but not to r.counts.
void report_unlisted(report& r, violation_kind k) {
    const std::int64_t more = count_of(r, k) - listed_per_kind;
    if (more > 0)
        report_line(r,
                    "... and " + std::to_string(more) + " more " + unlisted_words[kind_index(k)]);
}

// Includes violations past the listing limit, so it can exceed r.lines.
std::int64_t violation_count(const report& r) {
    std::int64_t total = 0;
    for (std::int64_t c : r.counts) total += c;
    return total;
}

const char* violation_kind_name(violation_kind k) {
    return kind_names[kind_index(k)];
}
