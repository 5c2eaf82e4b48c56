// The cells of runs.csv: text made UTF-8 and kept from a spreadsheet's
// formulas, numbers left as numbers.
#include "campaign/csv_cells.hpp"

#include <cstdint>

#include "io/shown_bytes.hpp"

namespace {

// The first characters of a cell that a spreadsheet takes for a formula.
constexpr const char* formula_starts = "=+-@\t\r";

bool is_decimal(const std::string& text) {
    std::size_t k = text[0] == '-' ? 1 : 0;
    const std::size_t digits = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    if (k == digits) return false;
    if (k < text.size() && text[k] == '.') {
        const std::size_t fraction = ++k;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
        if (k == fraction) return false;
    }
    return k == text.size();
}

} // namespace

std::string text_cell(const std::string& text) {
    std::string cell;
    if (!text.empty() && std::string(formula_starts).find(text[0]) != std::string::npos)
        cell += '\'';
    for (std::size_t k = 0; k < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = utf8_length(text, k, code);
        if (length == 0) {
            const unsigned char c = static_cast<unsigned char>(text[k++]);
            cell += "\\x";
            cell += hex_digits[c >> 4];
            cell += hex_digits[c & 0xf];
            continue;
        }
        cell.append(text, k, length);
        k += length;
    }
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string number_cell(const std::string& text) {
    return text.empty() || is_decimal(text) ? text : text_cell(text);
}
