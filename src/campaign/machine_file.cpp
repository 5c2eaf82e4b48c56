// Writes and reads a run's machine file, and counts the campaign's runs by
// the machine that ran them.
#include "campaign/machine_file.hpp"

#include <algorithm>
#include <cstdlib>

#include "campaign/files.hpp"
#include "campaign/run_one.hpp"

namespace {

// The file's facts, in the order they are written: text, or a count.
struct fact {
    const char* key;
    std::string machine_facts::*text;
    long machine_facts::*number;
};

const fact facts[] = {
    {"host", &machine_facts::host, nullptr},
    {"cpu", &machine_facts::cpu, nullptr},
    {"cores", nullptr, &machine_facts::cores},
    {"usable_cores", nullptr, &machine_facts::usable_cores},
    {"memory_mib", nullptr, &machine_facts::memory_mib},
    {"kernel", &machine_facts::kernel, nullptr},
};
constexpr std::size_t fact_count = sizeof facts / sizeof facts[0];

bool to_long(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

} // namespace

std::string machine_file_text(const machine_facts& m) {
    std::string text;
    for (const fact& f : facts) {
        text += f.key;
        text += '\t';
        text += record_escaped(f.text ? m.*f.text : std::to_string(m.*f.number));
        text += '\n';
    }
    return text;
}

bool parse_machine_file(const std::string& text, machine_facts& m) {
    m = machine_facts();
    bool seen[fact_count] = {};
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) return false; // a whole file ends with its line feed
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return false;
        const std::string key = line.substr(0, tab);
        const std::string value = record_unescaped(line.substr(tab + 1));
        std::size_t k = 0;
        while (k < fact_count && key != facts[k].key) ++k;
        if (k == fact_count) continue; // a fact of a later version
        if (facts[k].text)
            m.*facts[k].text = value;
        else if (!to_long(value, m.*facts[k].number))
            return false;
        seen[k] = true;
    }
    for (bool s : seen)
        if (!s) return false;
    return !m.host.empty();
}

std::vector<machine_runs> machines_of(const std::vector<run_record>& records) {
    std::vector<machine_runs> found;
    std::vector<bool> known; // whether found[k]'s facts come from a machine file
    for (const run_record& r : records) {
        std::string text;
        machine_facts m;
        const bool read = read_whole(run_folder(r.solver, r.instance) + "/machine", text) &&
                          parse_machine_file(text, m);
        if (!read) m.host = r.host;
        std::size_t k = 0;
        while (k < found.size() && found[k].machine.host != m.host) ++k;
        if (k == found.size()) {
            found.push_back({m, 0});
            known.push_back(read);
        } else if (read && !known[k]) {
            found[k].machine = m;
            known[k] = true;
        }
        ++found[k].runs;
    }
    std::sort(found.begin(), found.end(), [](const machine_runs& a, const machine_runs& b) {
        return a.machine.host < b.machine.host;
    });
    return found;
}
