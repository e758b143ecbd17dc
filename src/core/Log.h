#pragma once
#include <functional>
#include <string>

// The program's log sink. Every TLog writes to one program-wide destination,
// set by the most recent construction; the window hands in its log list.
class TLog {
public:
    using LineSink = std::function<void(const std::string&)>;

    explicit TLog(LineSink lines);

    // Appends one line "%2d - %s": the level right-aligned in two places, " - ", the text.
    void Write(int level, const std::string& text);

    static std::string Format(int level, const std::string& text);
};
