/*
 * Turns source texts into their shown form through one replaceable translator, falling back to the
 * source, and fills numbered placeholders in a single pass.
 */
#include "Text.h"

#include <vector>

namespace {
TextTranslator& Translator()
{
    static TextTranslator translator;
    return translator;
}
} // namespace

std::string TrText(const char* context, const char* source)
{
    if (Translator())
        return Translator()(context, source);
    return source;
}

std::string FillText(const std::string& text, std::initializer_list<std::string> arguments)
{
    const std::vector<std::string> values(arguments);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The zero byte stands for "no next character", so a % at the end is copied as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && next >= '1' && next <= '9') {
            const auto index = static_cast<std::size_t>(next - '1');
            if (index < values.size()) {
                out += values[index];
                // Skips the digit. Inserted text is not scanned again, so a %2 inside an argument
                // stays literal.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void SetTextTranslator(TextTranslator translator)
{
    Translator() = std::move(translator);
}
