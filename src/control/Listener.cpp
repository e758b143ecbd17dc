#include "Listener.h"

#include <algorithm>
#include <cstdio>

#include "FrameCheck.h"

namespace {

constexpr uint8_t kReadHolding = 3;
constexpr uint8_t kWriteSingleRegister = 6;
constexpr uint8_t kWriteMultiple = 16;
constexpr size_t kReadDataAt = 3; // slave, function, byte count
constexpr size_t kSingleValueAt = 4; // slave, function, address
constexpr size_t kWriteDataAt = 7; // slave, function, start, quantity, byte count
constexpr size_t kCrcSize = 2;

struct FunctionName {
    uint8_t code;
    const char* text;
};

constexpr FunctionName kFunctionNames[] = {
    {1, "Coils lesen"},
    {2, "Eingänge lesen"},
    {3, "Register lesen"},
    {4, "Eingangsregister lesen"},
    {5, "Coil schreiben"},
    {6, "Register schreiben"},
    {15, "Coils schreiben"},
    {16, "Register schreiben"},
};

std::string Joined(const std::vector<DecodedRow>& rows, const char* separator)
{
    std::string text;
    for (const DecodedRow& row : rows) {
        if (!text.empty())
            text += separator;
        text += RowText(row);
    }
    return text;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string Slave(uint8_t slave)
{
    return slave == 0 ? "alle Slaves" : "Slave " + std::to_string(slave);
}

} // namespace

int64_t TListener::CharacterUs(uint32_t baudRate, bool parity, int stopBits)
{
    constexpr int64_t kDataBits = 8;
    const int64_t bits = 1 + kDataBits + (parity ? 1 : 0) + stopBits;
    return baudRate == 0 ? 0 : bits * 1000000 / baudRate;
}

TListener::TListener(Sink frameSink, int64_t charUs, int64_t silenceUs)
    : splitter([this](const RtuEvent& event) { Decode(event); }, silenceUs, charUs)
    , sink(std::move(frameSink))
{ }

// Rows come from register reads and writes; a controller's map knows no coils or input registers.
void TListener::Decode(const RtuEvent& e)
{
    HeardFrame frame{e, {}, {}};
    const std::span<const uint8_t> f = e.bytes;
    const bool registerRead = e.function == kReadHolding;
    const bool registerWrite = e.function == kWriteSingleRegister || e.function == kWriteMultiple;
    switch (e.type) {
    case RtuEventType::Request:
        if (registerRead) {
            frame.rows = DecodeRange(e.start, e.quantity, {});
            frame.meaning = Joined(frame.rows, ", ") + " lesen von " + Slave(e.slave);
        } else if (registerWrite) {
            const size_t at = e.function == kWriteSingleRegister ? kSingleValueAt : kWriteDataAt;
            frame.rows = DecodeRange(e.start, e.quantity, f.subspan(at, f.size() - at - kCrcSize));
            frame.meaning = Joined(frame.rows, "; ") + " geschrieben an " + Slave(e.slave);
        } else {
            frame.meaning = FunctionText(e.function) + " an " + Slave(e.slave);
        }
        break;
    case RtuEventType::Answer:
        if (!e.paired) {
            frame.meaning = "Antwort ohne passende Anfrage";
        } else if (e.exceptionCode != 0) {
            frame.meaning = "Anfrage abgelehnt";
        } else if (registerRead) {
            frame.rows = DecodeRange(e.start, e.quantity, f.subspan(kReadDataAt, f.size() - kReadDataAt - kCrcSize));
            frame.meaning = Joined(frame.rows, "; ");
        } else {
            frame.meaning = "Schreiben bestätigt";
        }
        break;
    case RtuEventType::NoAnswer:
        frame.meaning = Slave(e.slave) + " antwortet nicht";
        break;
    case RtuEventType::Unknown:
        frame.meaning = "Funktion " + std::to_string(e.function) + ": Bedeutung unbekannt";
        break;
    case RtuEventType::CrcError:
        frame.meaning = "Rahmen beschädigt";
        break;
    case RtuEventType::Skipped:
        frame.meaning = std::to_string(e.skipped) + " Bytes ohne Rahmen";
        break;
    }
    sink(frame);
}

const char* TListener::DirectionText(RtuEventType type)
{
    switch (type) {
    case RtuEventType::Request:
        return "Anfrage";
    case RtuEventType::Answer:
    case RtuEventType::NoAnswer:
    case RtuEventType::CrcError:
        return "Antwort";
    case RtuEventType::Unknown:
        return "unbekannt";
    case RtuEventType::Skipped:
        return "Störung";
    }
    return "";
}

std::string TListener::FunctionText(uint8_t function)
{
    for (const FunctionName& name : kFunctionNames) {
        if (name.code == function)
            return std::to_string(function) + " " + name.text;
    }
    return std::to_string(function);
}

std::string TListener::OutcomeText(const RtuEvent& e)
{
    switch (e.type) {
    case RtuEventType::Request:
        return "gesendet";
    case RtuEventType::Answer: {
        if (e.exceptionCode == 0)
            return "OK";
        char code[8];
        std::snprintf(code, sizeof code, "%02X", e.exceptionCode);
        const std::string name = ModbusExceptionName(e.exceptionCode);
        return std::string("Exception ") + code + (name.empty() ? "" : ": " + name);
    }
    case RtuEventType::NoAnswer:
        return "Keine Antwort";
    case RtuEventType::Unknown:
        return "CRC gültig";
    case RtuEventType::CrcError:
        return "CRC-Fehler";
    case RtuEventType::Skipped:
        return "übersprungen";
    }
    return "";
}

std::string TListener::TextLine(const HeardFrame& frame, int64_t startUs)
{
    const RtuEvent& e = frame.event;
    char head[64];
    std::snprintf(head, sizeof head, "%10.3f  %3u  %-9s ", static_cast<double>(e.timeUs - startUs) / 1e6,
        static_cast<unsigned>(e.slave), DirectionText(e.type));
    std::string line = head;
    if (e.type == RtuEventType::Skipped)
        return line + frame.meaning;
    char range[48];
    std::snprintf(
        range, sizeof range, " %5u  %4u  ", static_cast<unsigned>(e.start), static_cast<unsigned>(e.quantity));
    std::string function = FunctionText(e.function);
    function.resize(std::max<size_t>(function.size(), 24), ' ');
    line += function + range + OutcomeText(e);
    if (e.responseUs >= 0) {
        char ms[24];
        std::snprintf(ms, sizeof ms, " (%.1f ms)", static_cast<double>(e.responseUs) / 1000.0);
        line += ms;
    }
    return line + "  " + frame.meaning;
}

std::string TListener::JsonLine(const HeardFrame& frame, int64_t startUs)
{
    static const char* const kTypes[] = {"request", "answer", "no_answer", "unknown", "crc_error", "skipped"};
    const RtuEvent& e = frame.event;
    char number[32];
    std::snprintf(number, sizeof number, "%.6f", static_cast<double>(e.timeUs - startUs) / 1e6);
    std::string json = std::string("{\"time\":") + number + ",\"type\":\"" + kTypes[static_cast<int>(e.type)] + "\"";
    if (e.type == RtuEventType::Skipped)
        return json + ",\"bytes\":" + std::to_string(e.skipped) + "}";
    json += ",\"slave\":" + std::to_string(e.slave) + ",\"function\":" + std::to_string(e.function)
        + ",\"start\":" + std::to_string(e.start) + ",\"quantity\":" + std::to_string(e.quantity)
        + ",\"outcome\":" + JsonString(OutcomeText(e));
    if (e.exceptionCode != 0)
        json += ",\"exception\":" + std::to_string(e.exceptionCode);
    if (e.responseUs >= 0) {
        std::snprintf(number, sizeof number, "%.3f", static_cast<double>(e.responseUs) / 1000.0);
        json += std::string(",\"response_ms\":") + number;
    }
    json += ",\"meaning\":" + JsonString(frame.meaning) + ",\"rows\":{";
    bool first = true;
    for (const DecodedRow& row : frame.rows) {
        if (row.entry == nullptr || row.cover != DecodedRow::Cover::Whole)
            continue;
        json += (first ? "" : ",") + JsonString(row.entry->key) + ":";
        first = false;
        const bool number
            = row.hasValue && row.entry->kind != ValueKind::Serial && row.entry->kind != ValueKind::FirmwareBlock;
        json += !row.hasValue ? "null" : number ? std::to_string(row.value) : JsonString(row.text);
    }
    return json + "}}";
}

FrameRecord TListener::Record(const HeardFrame& frame, std::string_view link)
{
    const RtuEvent& e = frame.event;
    FrameRecord record;
    record.timeUs = e.timeUs;
    record.direction = e.type == RtuEventType::Request || e.type == RtuEventType::Unknown ? FrameDirection::Request
                                                                                          : FrameDirection::Answer;
    switch (e.type) {
    case RtuEventType::Request:
    case RtuEventType::Unknown:
        record.outcome = FrameOutcome::Sent;
        break;
    case RtuEventType::Answer:
        record.outcome = e.exceptionCode != 0 ? FrameOutcome::Exception : FrameOutcome::Ok;
        record.exceptionCode = e.exceptionCode;
        break;
    case RtuEventType::NoAnswer:
        record.outcome = FrameOutcome::TimedOut;
        break;
    case RtuEventType::CrcError:
    case RtuEventType::Skipped:
        record.outcome = FrameOutcome::CrcError;
        break;
    }
    record.slave = e.slave;
    record.function = e.function;
    record.start = e.start;
    record.quantity = e.quantity;
    record.link = link;
    if (e.type != RtuEventType::NoAnswer)
        record.bytes = e.bytes;
    record.meaning = frame.meaning;
    return record;
}

std::string TListener::SummaryText(const RtuCounters& c)
{
    return std::to_string(c.requests) + " Anfragen, " + std::to_string(c.answers) + " Antworten ("
        + std::to_string(c.exceptions) + " Exceptions), " + std::to_string(c.noAnswers) + " ohne Antwort, "
        + std::to_string(c.unknown) + " unbekannt, " + std::to_string(c.crcErrors) + " CRC-Fehler, "
        + std::to_string(c.skippedBytes) + " Bytes übersprungen";
}
