#pragma once
#include <QJsonValue>
#include <QString>
#include <cstdint>

// How kmm ends and what it writes: results to stdout, messages (one line each, in the chosen
// language) to stderr, a progress bar only where stderr is a terminal.
namespace KmmExit {
constexpr int kDone = 0;
constexpr int kDeviceError = 1; // link or device error
constexpr int kUsageError = 2; // usage or file error
constexpr int kReadBackDiffers = 3;
constexpr int kNotRecorded = 4; // written and read back, but the write is missing from the recording asked for
} // namespace KmmExit

// One message line on stderr.
void Err(const QString& line);
// Text on stdout, as it is.
void Out(const QString& text);
// Writes `message` to stderr and gives `code`, for `return Fail(...)`.
int Fail(int code, const QString& message);
bool OnTerminal();
// One line of a progress bar on the terminal, redrawn in place.
void DrawBar(const QString& title, int64_t done, int64_t total);
// Clears the progress bar's line so that a message can take it.
void ClearBarLine();

// The result of a command run with --json, for programs: one JSON object of schema "kmm/1" as the
// last line of stdout (earlier lines, of update only, are progress objects). It holds what the
// command put in, the exit code, and the messages that went to stderr meanwhile.
namespace KmmJson {
constexpr const char* kSchema = "kmm/1";
// From here on the messages are collected too and Finish writes the result.
void Start(const QString& command);
bool On();
void Set(const QString& key, const QJsonValue& value);
// Writes the result line for exit code `code`; does nothing without Start.
void Finish(int code);
} // namespace KmmJson
