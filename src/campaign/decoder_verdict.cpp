// The decoder's JSON document read into the run's record as its verdict.
#include "campaign/decoder_verdict.hpp"

#include <vector>

#include "campaign/files.hpp"
#include "campaign/json_fields.hpp"

namespace {

std::string field_text(const std::vector<json_field>& fields, const char* key) {
    const json_field* f = find_field(fields, key);
    return f && !f->is_null ? f->text : "";
}

} // namespace

void take_verdict(const std::string& json, const std::string& errors, run_record& r) {
    std::vector<json_field> fields;
    if (!read_json_fields(json, fields) ||
        !outcome_named(field_text(fields, "outcome"), r.verdict) ||
        r.verdict == outcome::bad_instance || r.verdict == outcome::decoder_failed) {
        r.verdict = outcome::decoder_failed;
        r.message = last_line(errors);
        return;
    }
    r.status = field_text(fields, "status");
    r.bins_used = field_text(fields, "bins_used");
    r.found_by = field_text(fields, "found_by");
    r.lower_bound = field_text(fields, "lower_bound");
    r.first_fit_bins = field_text(fields, "first_fit_bins");
    r.optimal_by_bound = field_text(fields, "optimal_by_bound") == "true";
    r.no_packing_exists = field_text(fields, "no_packing_exists") == "true";
    r.message = field_text(fields, "malformed");
}
