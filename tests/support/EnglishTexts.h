#pragma once
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "Text.h"

// Installs a translator for the layers without Qt that knows the given (context, German) ->
// English texts and answers anything else with its source, as the real one does; restores
// German when it goes. A text asked under another context stays German, so a wrong context fails.
class EnglishTexts {
public:
    struct Entry {
        const char* context;
        const char* source;
        const char* english;
    };

    explicit EnglishTexts(std::initializer_list<Entry> entries)
    {
        std::map<std::pair<std::string, std::string>, std::string> table;
        for (const Entry& e : entries)
            table[{e.context, e.source}] = e.english;
        SetTextTranslator([table](const char* context, const char* source) {
            const auto it = table.find({context, source});
            return it != table.end() ? it->second : std::string(source);
        });
    }
    ~EnglishTexts() { SetTextTranslator({}); }
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;
};
