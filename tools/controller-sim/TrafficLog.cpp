/*
 * Turns reports into single lines and writes them to the log file. Note, Remark and Frame build
 * the text, and all three end in Line, which stamps it with the seconds since construction and
 * flushes it. Until Open succeeds, Line drops the text, so callers can report without checking for
 * a log file.
 */
#include "TrafficLog.h"

#include <cerrno>
#include <cstring>

TTrafficLog::TTrafficLog()
    : start(std::chrono::steady_clock::now())
{ }

TTrafficLog::~TTrafficLog()
{
    if (file)
        std::fclose(file);
}

bool TTrafficLog::Open(const std::string& path, std::string& error)
{
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot create log file " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void TTrafficLog::Note(const std::string& text)
{
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
    Line("-- " + text);
}

void TTrafficLog::Remark(const std::string& text)
{
    Line("-- " + text);
}

void TTrafficLog::Frame(const char* direction, const uint8_t* bytes, size_t length, const std::string& remark)
{
    std::string text = std::string(direction) + " " + Hex(bytes, length);
    if (!remark.empty())
        text += " (" + remark + ")";
    Line(text);
}

std::string TTrafficLog::Hex(const uint8_t* bytes, size_t length)
{
    std::string text;
    // Room for the longest piece, a space and two digits, plus the terminating null; bytes 1 and
    // 10 give "01 0A".
    char digits[4];
    for (size_t k = 0; k < length; ++k) {
        std::snprintf(digits, sizeof digits, k == 0 ? "%02X" : " %02X", bytes[k]);
        text += digits;
    }
    return text;
}

void TTrafficLog::Line(const std::string& text)
{
    if (!file)
        return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(file, "%10.3f %s\n", seconds, text.c_str());
    std::fflush(file);
}
