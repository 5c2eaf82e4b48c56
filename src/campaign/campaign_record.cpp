// Writes and reads campaign.json, and says how two campaigns' settings
// differ.
#include "campaign/campaign_record.hpp"

#include <cmath>
#include <cstdlib>

#include "campaign/json_fields.hpp"

namespace {

// How long sha256sum may take over the instances.
constexpr int checksum_timeout_ms = 120 * 1000;
// A SHA-256 digest is 256 bits, at four bits a hex digit: 256 / 4 = 64.
constexpr std::size_t sha256_hex_digits = 64;

// Seconds to the millisecond, without trailing zeros: 6, 7.5.
std::string seconds_text(double s) {
    // Rounded to whole milliseconds first, so the rest is integer arithmetic and no binary
    // fraction such as 0.30000000000000004 reaches the text.
    const long ms = std::lround(s * 1000);
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        // Adding 1000 and dropping the leading 1 keeps the zeros after the point: 7.05 s is 7050
        // ms, the remainder 50 gives "1050", then "050", then "05", so "7.05". The loop below
        // stops at a nonzero digit, which the test above guarantees.
        std::string frac = std::to_string(1000 + ms % 1000).substr(1);
        while (frac.back() == '0') frac.pop_back();
        text += "." + frac;
    }
    return text;
}

// The value must already be JSON text: strings go through json_string first, while numbers, true,
// false and nested objects are passed as they are. The key alone is quoted here.
std::string field(const char* key, const std::string& json_value) {
    return json_string(key) + ": " + json_value;
}

std::string list_of(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text.empty() ? "none" : text;
}

// The value of a scalar line, `"key": value` with or without its comma.
bool scalar_line(const std::string& line, std::string& key, std::string& value) {
    std::vector<json_field> fields;
    std::string body = line;
    if (!body.empty() && body.back() == ',') body.pop_back();
    // The braces turn the line into a one-field object, so the same reader serves scalars and
    // objects. More or fewer fields than one refuse the line.
    if (!read_json_fields("{" + body + "}", fields) || fields.size() != 1) return false;
    key = fields[0].key;
    value = fields[0].text;
    return true;
}

// The fields of an object written on one line, with or without its comma.
bool object_line(const std::string& line, std::vector<json_field>& fields) {
    std::string body = line;
    if (!body.empty() && body.back() == ',') body.pop_back();
    return read_json_fields(body, fields);
}

// A missing key and an empty value both come back as "", so callers cannot tell them apart.
std::string text_of(const std::vector<json_field>& fields, const char* key) {
    const json_field* f = find_field(fields, key);
    return f ? f->text : "";
}

// Stores a line of the settings; false when it is none of theirs.
bool read_settings_line(const std::string& section, const std::string& line, campaign_settings& s) {
    std::vector<json_field> f;
    if (section == "solvers" || section == "instances") {
        // A list entry is one whole object on its line. A key it lacks is stored as empty text,
        // and the entry is still accepted.
        if (!object_line(line, f)) return false;
        if (section == "solvers")
            s.solvers.push_back({text_of(f, "name"), text_of(f, "command")});
        else
            s.instances.push_back({text_of(f, "name"), text_of(f, "file"), text_of(f, "sha256")});
        return true;
    }
    std::string key, value;
    if (!scalar_line(line, key, value)) return false;
    // Text that is no number becomes 0 here. A scalar whose key matches none of those below is
    // passed over and the line still counts as read, so an unfamiliar setting does not make the
    // file unreadable.
    const double v = std::atof(value.c_str());
    if (key == "time_limit_s") s.limits.time_s = v;
    if (key == "grace_s") s.limits.grace_s = v;
    if (key == "kill_delay_s") s.limits.kill_delay_s = v;
    if (key == "memory_limit_mib") s.limits.memory_mib = static_cast<long>(v);
    return true;
}

} // namespace

std::string json_string(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, since a byte from 0x80 up may be negative as a char: it would pass the test
        // for control characters and index hex out of range. As it is, UTF-8 bytes go through
        // unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The layout is a contract with read_campaign_json, which works line by line: one scalar or list
// entry to a line, and the section headings spelled exactly as it compares them, apart from
// leading spaces. Change the two together.
std::string campaign_json(const campaign_settings& s, const std::vector<std::string>& sessions,
                          const std::vector<machine_runs>& machines) {
    std::string t = "{\n  \"settings\": {\n";
    t += "    " + field("time_limit_s", seconds_text(s.limits.time_s)) + ",\n";
    t += "    " + field("grace_s", seconds_text(s.limits.grace_s)) + ",\n";
    t += "    " + field("kill_delay_s", seconds_text(s.limits.kill_delay_s)) + ",\n";
    t += "    " + field("memory_limit_mib", std::to_string(s.limits.memory_mib)) + ",\n";
    t += "    \"solvers\": [\n";
    // The comma follows an entry when another comes after it, as JSON allows none before the
    // closing bracket. An empty list leaves just its two bracket lines.
    for (std::size_t k = 0; k < s.solvers.size(); ++k)
        t += "      {" + field("name", json_string(s.solvers[k].name)) + ", " +
             field("command", json_string(s.solvers[k].command)) + "}" +
             (k + 1 < s.solvers.size() ? ",\n" : "\n");
    t += "    ],\n    \"instances\": [\n";
    for (std::size_t k = 0; k < s.instances.size(); ++k)
        t += "      {" + field("name", json_string(s.instances[k].name)) + ", " +
             field("file", json_string(s.instances[k].file)) + ", " +
             field("sha256", json_string(s.instances[k].sha256)) + "}" +
             (k + 1 < s.instances.size() ? ",\n" : "\n");
    t += "    ]\n  },\n  \"campaigns\": [\n";
    // Sessions go in verbatim, so each must be a complete JSON object on one line without a
    // trailing comma: what session_line returns, and what read_campaign_json hands back from an
    // earlier file.
    for (std::size_t k = 0; k < sessions.size(); ++k)
        t += "    " + sessions[k] + (k + 1 < sessions.size() ? ",\n" : "\n");
    t += "  ],\n  \"machines\": [\n";
    for (std::size_t k = 0; k < machines.size(); ++k) {
        const machine_facts& m = machines[k].machine;
        t += "    {" + field("host", json_string(m.host)) + ", " +
             field("cpu", json_string(m.cpu)) + ", " + field("cores", std::to_string(m.cores)) +
             ", " + field("memory_mib", std::to_string(m.memory_mib)) + ", " +
             field("kernel", json_string(m.kernel)) + ", " +
             field("runs", std::to_string(machines[k].runs)) + "}" +
             (k + 1 < machines.size() ? ",\n" : "\n");
    }
    return t + "  ]\n}\n";
}

std::string session_line(const campaign_settings& s, const campaign_session& c) {
    const machine_facts& m = c.machine;
    std::string versions;
    // Versions are matched to solvers by position. A solver beyond the end of solver_versions gets
    // "", so the object still has an entry for it.
    for (std::size_t k = 0; k < s.solvers.size(); ++k)
        versions += (k > 0 ? ", " : "") + json_string(s.solvers[k].name) + ": " +
                    json_string(k < c.solver_versions.size() ? c.solver_versions[k] : "");
    return "{" + field("started", json_string(c.started)) + ", " +
           field("pid", std::to_string(c.pid)) + ", " +
           field("resume", c.resume ? "true" : "false") + ", " +
           field("host", json_string(m.host)) + ", " + field("cpu", json_string(m.cpu)) + ", " +
           field("cores", std::to_string(m.cores)) + ", " +
           field("usable_cores", std::to_string(m.usable_cores)) + ", " +
           field("memory_mib", std::to_string(m.memory_mib)) + ", " +
           field("kernel", json_string(m.kernel)) + ", " +
           field("slurm_job_id", json_string(c.slurm_job_id)) + ", " +
           field("pack2opb_version", json_string(c.tools_version)) + ", " +
           field("parallel_version", json_string(c.parallel_version)) + ", " +
           field("solver_versions", "{" + versions + "}") + ", " +
           field("jobs_at_once", std::to_string(c.jobs_at_once)) + ", " +
           field("runs", std::to_string(c.runs)) + ", " +
           field("sshloginfile", json_string(c.sshloginfile)) + ", " +
           field("plot_log", c.plot_log ? "true" : "false") + ", " +
           field("joblog", json_string(c.joblog)) + "}";
}

// Walks the lines with the current section as its state. On false, s and sessions may be partly
// filled and should not be used.
bool read_campaign_json(const std::string& text, campaign_settings& s,
                        std::vector<std::string>& sessions) {
    // Starts from the defaults, so a limit that the text does not give keeps its default instead
    // of the caller's old value.
    s = campaign_settings();
    sessions.clear();
    // "settings", "solvers", "instances", "campaigns", "machines" or "".
    std::string section;
    bool seen = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // After a last line without a line feed, start lands one past the size and the loop ends.
        start = end + 1;
        line.erase(0, line.find_first_not_of(' '));
        if (line == "{" || line == "}" || line.empty()) continue;
        if (line == "\"settings\": {" || line == "\"solvers\": [" || line == "\"instances\": [" ||
            line == "\"campaigns\": [" || line == "\"machines\": [") {
            // The name between the quotes: in "solvers": [ the closing quote is at index 8, so 7
            // characters are taken from index 1.
            section = line.substr(1, line.find('"', 1) - 1);
            seen = seen || section == "settings";
        } else if (line == "]," || line == "]") {
            // Solvers and instances are nested in the settings, so closing either returns there,
            // and the next heading or scalar is read as part of them. The other lists stand at the
            // top level.
            section = section == "solvers" || section == "instances" ? "settings" : "";
        } else if (line == "},") {
            section = "";
        } else if (section == "machines") {
            continue; // gathered anew from the runs
        } else if (section == "campaigns") {
            // campaign_json puts in its own commas, so the one read is dropped to keep a rewritten
            // file from doubling it. The line is not empty here, as empty ones were skipped above.
            if (line.back() == ',') line.pop_back();
            sessions.push_back(line);
        } else if (section.empty() || !read_settings_line(section, line, s)) {
            // Text outside the known sections, or an entry that does not parse, refuses the whole
            // file.
            return false;
        }
    }
    // Text without a settings heading, an empty file included, is no campaign record.
    return seen;
}

// Reports the first difference found, in the order limits, solver names, commands, instance names,
// checksums; an empty result means that none was found.
std::string settings_difference(const campaign_settings& was, const campaign_settings& now) {
    const struct {
        const char* what;
        double was, now;
        const char* unit;
    } limits[] = {
        {"the time limit", was.limits.time_s, now.limits.time_s, " s"},
        {"the grace", was.limits.grace_s, now.limits.grace_s, " s"},
        {"the KILL delay", was.limits.kill_delay_s, now.limits.kill_delay_s, " s"},
        {"the memory limit", static_cast<double>(was.limits.memory_mib),
         static_cast<double>(now.limits.memory_mib), " MiB"},
    };
    for (const auto& l : limits)
        if (l.was != l.now)
            return std::string(l.what) + " is " + seconds_text(l.was) + l.unit + " there, " +
                   seconds_text(l.now) + l.unit + " here";
    std::vector<std::string> names_was, names_now;
    for (const solver& x : was.solvers) names_was.push_back(x.name);
    for (const solver& x : now.solvers) names_now.push_back(x.name);
    // The order of the names counts too: a, b against b, a is a difference. Equal lists also have
    // equal lengths, which is what lets the loop below index was.solvers by now's positions.
    if (names_was != names_now)
        return "the solvers are " + list_of(names_was) + " there, " + list_of(names_now) + " here";
    for (std::size_t k = 0; k < now.solvers.size(); ++k)
        if (was.solvers[k].command != now.solvers[k].command)
            return "solver '" + now.solvers[k].name + "' runs '" + was.solvers[k].command +
                   "' there, '" + now.solvers[k].command + "' here";
    names_was.clear();
    names_now.clear();
    for (const instance_sum& x : was.instances) names_was.push_back(x.name);
    for (const instance_sum& x : now.instances) names_now.push_back(x.name);
    if (names_was != names_now)
        return "the instances are " + list_of(names_was) + " there, " + list_of(names_now) +
               " here";
    // Instances are matched by name and content. The file path is not compared, so a moved but
    // unchanged instance passes.
    for (std::size_t k = 0; k < now.instances.size(); ++k)
        if (was.instances[k].sha256 != now.instances[k].sha256)
            return "instance " + now.instances[k].name +
                   " is not the one there (its SHA-256 differs)";
    return "";
}

bool sha256_of(const std::vector<std::string>& paths, std::vector<std::string>& sums,
               std::string& error) {
    sums.clear();
    // Without file names sha256sum would read standard input, so an empty list is answered before
    // running it.
    if (paths.empty()) return true;
    // The "--" ends the options, so a path starting with a dash is taken as a file.
    std::vector<std::string> argv = {"sha256sum", "--"};
    argv.insert(argv.end(), paths.begin(), paths.end());
    std::string out;
    if (!program_output(argv, checksum_timeout_ms, out)) {
        error = "sha256sum could not read the instances (coreutils has it)";
        return false;
    }
    // A line a file, in order: the digits, after a "\" when the name is
    // escaped.
    std::size_t start = 0;
    while (start < out.size() && sums.size() < paths.size()) {
        // Skips the backslash, so the 64 digits are counted from the first hex digit. The sum is
        // at most out.size(), which substr accepts.
        const std::size_t at = start + (out[start] == '\\' ? 1 : 0);
        const std::string digits = out.substr(at, sha256_hex_digits);
        // A short or malformed line ends the loop, and the count below then turns it into an
        // error.
        if (digits.size() != sha256_hex_digits ||
            digits.find_first_not_of("0123456789abcdef") != std::string::npos)
            break;
        sums.push_back(digits);
        const std::size_t end = out.find('\n', at);
        start = end == std::string::npos ? out.size() : end + 1;
    }
    // sums[k] must belong to paths[k], so a partial result is a failure; sums then holds just the
    // leading digests that were read.
    if (sums.size() != paths.size()) {
        error = "sha256sum gave no checksum for each instance";
        return false;
    }
    return true;
}
