/*
 * Formats a level and a text into one line and passes it to a single program-wide sink, dropping
 * the line while that sink is empty.
 */
#include "Log.h"

#include <cstdio>

namespace {
TLog::LineSink& Destination()
{
    static TLog::LineSink destination;
    return destination;
}
} // namespace

TLog::TLog(LineSink lines)
{
    Destination() = std::move(lines);
}

void TLog::Write(int level, const std::string& text)
{
    if (Destination())
        Destination()(Format(level, text));
}

std::string TLog::Format(int level, const std::string& text)
{
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%2d - ", level);
    return prefix + text;
}
