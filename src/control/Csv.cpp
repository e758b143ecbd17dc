#include "Csv.h"

#include <charconv>
#include <cmath>

std::string CsvQuoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string CsvCell(std::string_view text, char separator)
{
    const char special[] = {separator, '"', '\n', '\0'};
    return text.find_first_of(special) == std::string_view::npos ? std::string(text) : CsvQuoted(text);
}

bool SplitCsv(const std::string& line, std::vector<std::string>& cells)
{
    cells.clear();
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    cells.push_back(cell);
    return !quoted;
}

std::string CsvNumber(double value)
{
    // to_chars, not printf: a file's numbers never take the decimal comma of the user's locale.
    char text[32];
    // A zero read back from "-0" is written "0", as the window always wrote it.
    const auto result
        = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

bool CsvNumberOf(const std::string& cell, float& value)
{
    float number = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), number);
    if (error != std::errc() || end != cell.data() + cell.size() || !std::isfinite(number))
        return false;
    value = number;
    return true;
}
