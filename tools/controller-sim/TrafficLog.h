#pragma once
#include <chrono>
#include <cstdio>
#include <string>

#include "ByteArray.h"

// Where the simulator reports: notes go to stdout (flushed, so a test can wait for a
// line) and, with a log file, also there; frames in hex go to the log file only.
class TTrafficLog {
public:
    TTrafficLog();
    ~TTrafficLog();
    TTrafficLog(const TTrafficLog&) = delete;
    TTrafficLog& operator=(const TTrafficLog&) = delete;

    // Opens (truncates) the log file; false with the reason when it cannot be created.
    bool Open(const std::string& path, std::string& error);

    void Note(const std::string& text);
    // A line for the log file only.
    void Remark(const std::string& text);
    // One line "<seconds> <direction> <hex bytes>[ (<remark>)]".
    void Frame(const char* direction, const uint8_t* bytes, size_t length, const std::string& remark = "");

    static std::string Hex(const uint8_t* bytes, size_t length);

private:
    void Line(const std::string& text);

    FILE* file = nullptr;
    std::chrono::steady_clock::time_point start;
};
