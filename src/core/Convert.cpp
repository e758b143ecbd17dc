#include "Convert.h"

#include <charconv>

#include "Text.h"

EConvertError::EConvertError(const std::string& text)
    : std::runtime_error(FillText(TrText("EConvertError", "'%1' ist kein gültiger ganzzahliger Wert."), {text}))
    , text_(text)
{ }

int32_t StrToInt(const std::string& text)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-')
            throw EConvertError(text);
    }
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, 10);
    if (begin == end || ec != std::errc() || ptr != end)
        throw EConvertError(text);
    return value;
}

int32_t StrToIntInRange(const std::string& text, int32_t min, int32_t max)
{
    const int32_t value = StrToInt(text);
    if (value < min || value > max)
        throw EConvertError(text);
    return value;
}
