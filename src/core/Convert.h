#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// Raised when a text that should hold an integer does not. Text() is the
// offending text as typed (possibly empty), for messages such as "Ungültiger Wert: ...".
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& text);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Decimal text (optional sign, digits only, no blanks) to a 32-bit integer;
// throws EConvertError for anything else, an empty text and overflow included.
int32_t StrToInt(const std::string& text);

// As StrToInt, and also throws EConvertError when the value lies outside [min, max].
int32_t StrToIntInRange(const std::string& text, int32_t min, int32_t max);
