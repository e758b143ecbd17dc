#pragma once
#include <functional>
#include <initializer_list>
#include <string>

// Marks a German source text for translation where it is defined (tables, constants); the
// expression stays the German literal. The text is turned into the chosen language where it
// is shown, with TrText and the same context. scripts/lupdate.sh extracts both.
#define KMM_TEXT(context, text) text

// The shown form of a German source text in the chosen language: the installed translator's
// answer, or the source itself when none is installed or it knows no translation (so a German
// run never changes). Standard library only, so that the layers without Qt can use it.
std::string TrText(const char* context, const char* source);

// Replaces %1 .. %9 in `text` by the arguments; a number without an argument stays as it is.
// A translated text with values: FillText(TrText(context, "Block %1 von %2"), {block, count}),
// so that lupdate sees a plain two-argument TrText (a translation may reorder the numbers).
std::string FillText(const std::string& text, std::initializer_list<std::string> arguments);

// The program-wide translator (context, source) -> UTF-8 text; an empty one restores German.
using TextTranslator = std::function<std::string(const char* context, const char* source)>;
void SetTextTranslator(TextTranslator translator);
