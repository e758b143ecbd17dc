#pragma once
#include <string>
#include <string_view>
#include <vector>

// The cells of every CSV this program writes or reads: quoting, splitting a record, a number's form.

// The text in double quotes, each quote inside doubled.
std::string CsvQuoted(std::string_view text);
// The text as it is, or quoted where it holds the separator, a quote or a line feed.
std::string CsvCell(std::string_view text, char separator);
// Splits one record at commas; false when a quoted cell does not end on this line. A carriage
// return outside quotes is dropped.
bool SplitCsv(const std::string& line, std::vector<std::string>& cells);
// A number with six significant digits, trailing zeros dropped, in any locale ("%g": 2.5, 1e+06).
std::string CsvNumber(double value);
// The finite number a whole cell holds ("12.5", "1e3"); false for anything else.
bool CsvNumberOf(const std::string& cell, float& value);
