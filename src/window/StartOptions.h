#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// What the window's command line presets: extra serial ports for the adapter list (a
// pseudo-terminal, a port the system does not list), the "Modbus TCP" tab's host and port, and
// the language of the window.
struct TStartOptions {
    QStringList ports;
    std::optional<QString> host;
    std::optional<uint16_t> tcpPort;
    std::optional<QString> language; // "de" or "en" from --lang
    bool exitNow = false; // --help or --version was answered
};

// The value of the last --lang among the arguments (program name first), unchecked: the
// language of the messages and help that ParseStartOptions gives.
std::optional<QString> LanguageOption(const QStringList& arguments);

// Reads the arguments (program name first). False with a one-line message in `error`
// for an unknown option or a bad value; --help and --version print to `out` and set exitNow.
bool ParseStartOptions(const QStringList& arguments, TStartOptions& options, QString& error, QString& out);
