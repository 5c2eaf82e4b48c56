// The top fields of a JSON document, read as the decoder writes them.
#include "campaign/json_fields.hpp"

namespace {

struct json_reader {
    const std::string& text;
    std::size_t at;
};

void skip_space(json_reader& r) {
    while (r.at < r.text.size() && (r.text[r.at] == ' ' || r.text[r.at] == '\n' ||
                                    r.text[r.at] == '\r' || r.text[r.at] == '\t'))
        ++r.at;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool read_hex4(json_reader& r, unsigned& code) {
    if (r.at + 4 > r.text.size()) return false;
    code = 0;
    for (int k = 0; k < 4; ++k) {
        const int v = hex_value(r.text[r.at++]);
        if (v < 0) return false;
        code = code * 16 + static_cast<unsigned>(v);
    }
    return true;
}

void put_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// A string, its opening quote next.
bool read_string(json_reader& r, std::string& out) {
    out.clear();
    if (r.at >= r.text.size() || r.text[r.at] != '"') return false;
    ++r.at;
    while (r.at < r.text.size()) {
        const char c = r.text[r.at++];
        if (c == '"') return true;
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (r.at >= r.text.size()) return false;
        const char e = r.text[r.at++];
        switch (e) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            unsigned code;
            if (!read_hex4(r, code)) return false;
            if (code >= 0xd800 && code < 0xdc00) { // the first of a surrogate pair
                unsigned low;
                if (r.text.compare(r.at, 2, "\\u") != 0) return false;
                r.at += 2;
                if (!read_hex4(r, low) || low < 0xdc00 || low >= 0xe000) return false;
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            } else if (code >= 0xdc00 && code < 0xe000) {
                return false;
            }
            put_utf8(out, code);
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool read_value(json_reader& r, json_field* field, int depth);

// An array or an object, its opening bracket next, passed over.
bool skip_container(json_reader& r, int depth) {
    if (depth > 64) return false;
    const char open = r.text[r.at++];
    const char close = open == '[' ? ']' : '}';
    skip_space(r);
    if (r.at < r.text.size() && r.text[r.at] == close) {
        ++r.at;
        return true;
    }
    for (;;) {
        if (open == '{') {
            std::string key;
            skip_space(r);
            if (!read_string(r, key)) return false;
            skip_space(r);
            if (r.at >= r.text.size() || r.text[r.at++] != ':') return false;
        }
        if (!read_value(r, nullptr, depth + 1)) return false;
        skip_space(r);
        if (r.at >= r.text.size()) return false;
        const char c = r.text[r.at++];
        if (c == close) return true;
        if (c != ',') return false;
    }
}

bool read_word(json_reader& r, const char* word, json_field* field) {
    const std::string w = word;
    if (r.text.compare(r.at, w.size(), w) != 0) return false;
    r.at += w.size();
    if (field) {
        field->is_null = w == "null";
        field->text = field->is_null ? "" : w;
    }
    return true;
}

bool read_number(json_reader& r, json_field* field) {
    const std::size_t start = r.at;
    if (r.at < r.text.size() && r.text[r.at] == '-') ++r.at;
    const std::size_t digits = r.at;
    while (r.at < r.text.size() &&
           ((r.text[r.at] >= '0' && r.text[r.at] <= '9') || r.text[r.at] == '.' ||
            r.text[r.at] == 'e' || r.text[r.at] == 'E' || r.text[r.at] == '+' ||
            r.text[r.at] == '-'))
        ++r.at;
    if (r.at == digits || r.text[digits] < '0' || r.text[digits] > '9') return false;
    if (field) field->text = r.text.substr(start, r.at - start);
    return true;
}

bool read_value(json_reader& r, json_field* field, int depth) {
    skip_space(r);
    if (r.at >= r.text.size()) return false;
    const char c = r.text[r.at];
    if (c == '[' || c == '{') {
        if (field) field->is_null = true; // not a scalar: kept as none
        return skip_container(r, depth);
    }
    if (c == '"') {
        std::string s;
        if (!read_string(r, s)) return false;
        if (field) field->text = s;
        return true;
    }
    if (c == 't') return read_word(r, "true", field);
    if (c == 'f') return read_word(r, "false", field);
    if (c == 'n') return read_word(r, "null", field);
    return read_number(r, field);
}

} // namespace

bool read_json_fields(const std::string& text, std::vector<json_field>& fields) {
    fields.clear();
    json_reader r{text, 0};
    skip_space(r);
    if (r.at >= text.size() || text[r.at] != '{') return false;
    ++r.at;
    skip_space(r);
    if (r.at < text.size() && text[r.at] == '}') {
        ++r.at;
    } else {
        for (;;) {
            json_field f;
            skip_space(r);
            if (!read_string(r, f.key)) return false;
            skip_space(r);
            if (r.at >= text.size() || text[r.at++] != ':') return false;
            if (!read_value(r, &f, 1)) return false;
            fields.push_back(f);
            skip_space(r);
            if (r.at >= text.size()) return false;
            const char c = text[r.at++];
            if (c == '}') break;
            if (c != ',') return false;
        }
    }
    skip_space(r);
    return r.at == text.size();
}

const json_field* find_field(const std::vector<json_field>& fields, const std::string& key) {
    for (const json_field& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}
