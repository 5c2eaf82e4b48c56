#include "report.hpp"

#include "text_forms.hpp"

void report_line(report& r, const std::string& line) {
    if (r.err) {
        put_string(*r.err, "pack2opb-decode: ");
        put_string(*r.err, line);
        put_bytes(*r.err, "\n", 1);
    }
    if (r.json) {
        put_string(*r.json, r.lines == 0 ? "\n    " : ",\n    ");
        put_json_string(*r.json, line);
    }
    ++r.lines;
}
