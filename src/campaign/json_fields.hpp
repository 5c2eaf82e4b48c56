// The members of a JSON document's top object whose values are strings,
// numbers, true, false or null, as the decoder's document gives its verdict;
// the arrays and objects among them are passed over.
#pragma once

#include <string>
#include <vector>

struct json_field {
    std::string key;
    bool is_null = false;
    std::string text; // the string unescaped, or the number, true or false as written
};

// The fields of the document in text, in order; false when it is not one
// JSON object.
bool read_json_fields(const std::string& text, std::vector<json_field>& fields);

// The field named key, or null when there is none.
const json_field* find_field(const std::vector<json_field>& fields, const std::string& key);
