#pragma once
#include <functional>
#include <string>

// Log levels in use: adapter errors, a missing or faulty answer of the controller, the window's messages.
constexpr int kLogAdapter = 0;
constexpr int kLogDevice = 2;
constexpr int kLogWindow = 4;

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
