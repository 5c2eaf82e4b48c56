// The cells of runs.csv, written so that any reader takes them as they are:
// UTF-8 always, no cell a spreadsheet runs as a formula, and quoted where
// they hold a comma, a quote or a line end.
#pragma once

#include <string>

// A cell of text: each byte that is not part of well-formed UTF-8 written
// as \xHH; a leading apostrophe where the text begins with '=', '+', '-',
// '@', a tab or a carriage return, which a spreadsheet takes for a formula
// (OWASP's advice on CSV injection); quoted as CSV needs.
std::string text_cell(const std::string& text);

// A cell of a number: as it is when it is a decimal number (a sign, digits
// and a fraction), a spreadsheet's number; anything else as text.
std::string number_cell(const std::string& text);

// A cell of yes or no.
inline const char* yes_no_cell(bool yes) {
    return yes ? "yes" : "no";
}
