#pragma once
#include <cstdint>
#include <iterator>

#include "Text.h"

// Line settings passed unchanged to the driver (D2XX codes).
struct SerialSettings {
    uint32_t baudRate = 57600;
    uint8_t wordLength = 8;
    uint8_t stopBits = 0; // 0 one stop bit, 2 two stop bits
    uint8_t parity = 0; // 0 none, 1 odd, 2 even
    uint8_t flowControl = 0; // 0 none
};

// The line speeds and formats of the window's baud and parity choice boxes, in their order. The
// controller's RS485 codes (registers 41 and 42), kmm's --baud and --parity and the catalog's
// texts for those registers all count along these rows.
struct LineSpeed {
    uint32_t baudRate;
    const char* text; // the controller's value text (UTF-8)
};
struct LineFormat {
    const char* name; // as kmm takes it: data bits, parity letter, stop bits
    uint8_t parity; // driver code: 0 none, 1 odd, 2 even
    uint8_t stopBits; // driver code: 0 one, 2 two
    const char* text; // the controller's value text (UTF-8), shown through TrText("ValueTexts", text)
};
inline constexpr LineSpeed kLineSpeeds[]
    = {{2400, "2400 Baud"}, {4800, "4800 Baud"}, {9600, "9600 Baud"}, {19200, "19200 Baud"}, {38400, "38400 Baud"},
        {57600, "57600 Baud"}, {75000, "75000 Baud"}, {115200, "115200 Baud"}};
inline constexpr LineFormat kLineFormats[] = {
    {"8N1", 0, 0, KMM_TEXT("ValueTexts", "Keine Parität / 1 Stop-Bit")},
    {"8N2", 0, 2, KMM_TEXT("ValueTexts", "Keine Parität / 2 Stop-Bits")},
    {"8E1", 2, 0, KMM_TEXT("ValueTexts", "Grade Parität / 1 Stop-Bit")},
    {"8O1", 1, 0, KMM_TEXT("ValueTexts", "Ungerade Parität / 1 Stop-Bit")},
};
inline constexpr int kLineSpeedCount = static_cast<int>(std::size(kLineSpeeds));
inline constexpr int kLineFormatCount = static_cast<int>(std::size(kLineFormats));
// Where the window's baud and parity boxes start, and so what kmm takes without --baud and --parity.
inline constexpr int kDefaultLineSpeed = 2; // 9600 baud
inline constexpr int kDefaultLineFormat = 0; // 8N1

// Sets the rate and format of row `speed` and `format` of the tables above; false, and
// `settings` unchanged, for a row outside them.
inline bool SelectLine(SerialSettings& settings, int speed, int format)
{
    if (speed < 0 || speed >= kLineSpeedCount || format < 0 || format >= kLineFormatCount)
        return false;
    settings.baudRate = kLineSpeeds[speed].baudRate;
    settings.parity = kLineFormats[format].parity;
    settings.stopBits = kLineFormats[format].stopBits;
    return true;
}
