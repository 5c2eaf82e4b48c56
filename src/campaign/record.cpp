// A run's record written as text and read back, field by field from one
// table.
#include "campaign/record.hpp"

#include <cstdlib>
#include <vector>

std::string record_escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string record_unescaped(const std::string& value) {
    std::string out;
    for (std::size_t k = 0; k < value.size(); ++k) {
        if (value[k] != '\\' || k + 1 == value.size()) {
            out += value[k];
            continue;
        }
        const char e = value[++k];
        out += e == 't' ? '\t' : e == 'n' ? '\n' : e;
    }
    return out;
}

namespace {

bool to_long(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

// The record's fields, in the order they are written: a field of text, of
// a number or of yes and no, or the outcome.
enum class field_type { text, number, yes_no, verdict };

struct field {
    const char* key;
    field_type type;
    std::string run_record::*text;
    long run_record::*number;
    bool run_record::*yes_no;
};

constexpr field text_field(const char* key, std::string run_record::*m) {
    return {key, field_type::text, m, nullptr, nullptr};
}
constexpr field number_field(const char* key, long run_record::*m) {
    return {key, field_type::number, nullptr, m, nullptr};
}
constexpr field yes_no_field(const char* key, bool run_record::*m) {
    return {key, field_type::yes_no, nullptr, nullptr, m};
}

const field fields[] = {
    text_field("instance", &run_record::instance),
    text_field("instance_file", &run_record::instance_file),
    text_field("solver", &run_record::solver),
    text_field("command", &run_record::command),
    number_field("time_limit_s", &run_record::time_limit_s),
    number_field("memory_limit_mib", &run_record::memory_limit_mib),
    text_field("host", &run_record::host),
    text_field("slurm_job", &run_record::slurm_job),
    text_field("slurm_task", &run_record::slurm_task),
    text_field("wall_s", &run_record::wall_s),
    text_field("cpu_s", &run_record::cpu_s),
    number_field("max_rss_kib", &run_record::max_rss_kib),
    number_field("solver_exit", &run_record::solver_exit),
    yes_no_field("killed", &run_record::killed),
    yes_no_field("memout", &run_record::memout),
    yes_no_field("within_limit", &run_record::within_limit),
    {"outcome", field_type::verdict, nullptr, nullptr, nullptr},
    number_field("decoder_exit", &run_record::decoder_exit),
    text_field("status", &run_record::status),
    text_field("bins_used", &run_record::bins_used),
    text_field("found_by", &run_record::found_by),
    text_field("lower_bound", &run_record::lower_bound),
    text_field("first_fit_bins", &run_record::first_fit_bins),
    yes_no_field("optimal_by_bound", &run_record::optimal_by_bound),
    yes_no_field("no_packing_exists", &run_record::no_packing_exists),
    text_field("message", &run_record::message),
};
constexpr std::size_t field_count = sizeof fields / sizeof fields[0];

std::string value_of(const run_record& r, const field& f) {
    switch (f.type) {
    case field_type::text:
        return r.*f.text;
    case field_type::yes_no:
        return r.*f.yes_no ? "yes" : "no";
    case field_type::verdict:
        return std::string(outcome_name(r.verdict));
    case field_type::number:
        break;
    }
    return std::to_string(r.*f.number);
}

bool set_value(run_record& r, const field& f, const std::string& value) {
    long number = 0;
    switch (f.type) {
    case field_type::text:
        r.*f.text = value;
        return true;
    case field_type::yes_no:
        r.*f.yes_no = value == "yes";
        return value == "yes" || value == "no";
    case field_type::verdict:
        return outcome_named(value, r.verdict);
    case field_type::number:
        break;
    }
    if (!to_long(value, number)) return false;
    r.*f.number = number;
    return true;
}

} // namespace

std::string record_text(const run_record& r) {
    std::string text;
    for (const field& f : fields) {
        text += f.key;
        text += '\t';
        text += record_escaped(value_of(r, f));
        text += '\n';
    }
    return text;
}

bool parse_record(const std::string& text, run_record& r) {
    r = run_record();
    std::vector<bool> seen(field_count, false);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) return false; // a record ends with its line feed
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return false;
        const std::string key = line.substr(0, tab);
        std::size_t k = 0;
        while (k < field_count && key != fields[k].key) ++k;
        if (k == field_count) continue; // a field of a later version
        if (!set_value(r, fields[k], record_unescaped(line.substr(tab + 1)))) return false;
        seen[k] = true;
    }
    // A record of an earlier version, without the verdict, is not whole:
    // its run runs again.
    for (bool s : seen)
        if (!s) return false;
    return !r.instance.empty() && !r.solver.empty();
}
