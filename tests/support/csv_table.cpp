#include "csv_table.hpp"

#include <gtest/gtest.h>

std::vector<std::vector<std::string>> csv_cells(const std::string& text) {
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (quoted && c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
            fields.back() += '"';
            ++k;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            fields.emplace_back();
        } else if (!quoted && c == '\n') {
            table.push_back(fields);
            fields.assign(1, "");
        } else {
            fields.back() += c;
        }
    }
    return table;
}

std::map<std::string, csv_row> csv_rows_of(const std::string& text) {
    const std::vector<std::vector<std::string>> table = csv_cells(text);
    std::map<std::string, csv_row> rows;
    for (std::size_t r = 1; r < table.size(); ++r) {
        csv_row row;
        EXPECT_EQ(table[r].size(), table[0].size());
        for (std::size_t f = 0; f < table[0].size() && f < table[r].size(); ++f)
            row[table[0][f]] = table[r][f];
        rows[row["instance"] + "," + row["solver"]] = row;
    }
    return rows;
}
