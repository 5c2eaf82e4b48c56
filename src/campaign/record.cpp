#include "campaign/record.hpp"

#include <cstdlib>

namespace {

std::string escaped(const std::string& value) {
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

std::string unescaped(const std::string& value) {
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

void put(std::string& text, const char* key, const std::string& value) {
    text += key;
    text += '\t';
    text += escaped(value);
    text += '\n';
}

bool to_long(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

} // namespace

std::string record_text(const run_record& r) {
    std::string text;
    put(text, "instance", r.instance);
    put(text, "instance_file", r.instance_file);
    put(text, "solver", r.solver);
    put(text, "command", r.command);
    put(text, "time_limit_s", std::to_string(r.time_limit_s));
    put(text, "wall_s", r.wall_s);
    put(text, "max_rss_kib", std::to_string(r.max_rss_kib));
    put(text, "solver_exit", std::to_string(r.solver_exit));
    put(text, "killed", r.killed ? "yes" : "no");
    put(text, "decoder_exit", std::to_string(r.decoder_exit));
    put(text, "bad_instance", r.bad_instance ? "yes" : "no");
    put(text, "message", r.message);
    return text;
}

bool parse_record(const std::string& text, run_record& r) {
    r = run_record();
    int fields = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) return false; // a record ends with its line feed
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) return false;
        const std::string key = line.substr(0, tab), value = unescaped(line.substr(tab + 1));
        long number = 0;
        bool ok = true;
        if (key == "instance") {
            r.instance = value;
        } else if (key == "instance_file") {
            r.instance_file = value;
        } else if (key == "solver") {
            r.solver = value;
        } else if (key == "command") {
            r.command = value;
        } else if (key == "time_limit_s") {
            ok = to_long(value, r.time_limit_s);
        } else if (key == "wall_s") {
            r.wall_s = value;
        } else if (key == "max_rss_kib") {
            ok = to_long(value, r.max_rss_kib);
        } else if (key == "solver_exit") {
            ok = to_long(value, number);
            r.solver_exit = static_cast<int>(number);
        } else if (key == "killed") {
            r.killed = value == "yes";
        } else if (key == "decoder_exit") {
            ok = to_long(value, number);
            r.decoder_exit = static_cast<int>(number);
        } else if (key == "bad_instance") {
            r.bad_instance = value == "yes";
        } else if (key == "message") {
            r.message = value;
        } else {
            continue; // a field of a later version
        }
        if (!ok) return false;
        ++fields;
    }
    return fields == 12 && !r.instance.empty() && !r.solver.empty();
}
