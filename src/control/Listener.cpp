#include "Listener.h"

#include <algorithm>
#include <cstdio>

#include "ModbusPdu.h"
#include "Text.h"

namespace {

struct FunctionName {
    uint8_t code;
    const char* text;
};

constexpr FunctionName kFunctionNames[] = {
    {kReadCoils, KMM_TEXT("TListener", "Coils lesen")},
    {kReadDiscreteInputs, KMM_TEXT("TListener", "Eingänge lesen")},
    {kReadHoldingRegisters, KMM_TEXT("TListener", "Register lesen")},
    {kReadInputRegisters, KMM_TEXT("TListener", "Eingangsregister lesen")},
    {kWriteSingleCoil, KMM_TEXT("TListener", "Coil schreiben")},
    {kWriteSingleRegister, KMM_TEXT("TListener", "Register schreiben")},
    {kWriteMultipleCoils, KMM_TEXT("TListener", "Coils schreiben")},
    {kWriteMultipleRegisters, KMM_TEXT("TListener", "Register schreiben")},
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
        // Where char is signed, the bytes of an umlaut are negative and would pass the test for
        // control characters below; the unsigned value prevents that.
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

// Address 0 is the Modbus broadcast, so it is named as all slaves and not by its number.
std::string Slave(uint8_t slave)
{
    return slave == 0 ? TrText("TListener", "alle Slaves") : "Slave " + std::to_string(slave);
}

} // namespace

// The division drops the fraction: 9600 baud without parity and with one stop bit gives 10 bits
// and 1041 us, with parity 11 bits and 1145 us. A baud rate of 0 gives 0 instead of a division by
// zero.
int64_t TListener::CharacterUs(uint32_t baudRate, bool parity, int stopBits)
{
    constexpr int64_t kDataBits = 8;
    const int64_t bits = 1 + kDataBits + (parity ? 1 : 0) + stopBits;
    return baudRate == 0 ? 0 : bits * 1000000 / baudRate;
}

// The callback holds this, so the listener has to stay at its address as long as the splitter
// reports events. It reads the sink only when an event comes, as the sink is built after the
// splitter.
TListener::TListener(Sink frameSink, int64_t charUs, int64_t silenceUs)
    : splitter([this](const RtuEvent& event) { Decode(event); }, silenceUs, charUs)
    , sink(std::move(frameSink))
{ }

// Rows come from register reads and writes; a controller's map knows no coils or input registers.
void TListener::Decode(const RtuEvent& e)
{
    HeardFrame frame{e, {}, {}};
    const std::span<const uint8_t> f = e.bytes;
    const bool registerRead = e.function == kReadHoldingRegisters;
    const bool registerWrite = e.function == kWriteSingleRegister || e.function == kWriteMultipleRegisters;
    switch (e.type) {
    case RtuEventType::Request:
        if (registerRead) {
            frame.rows = DecodeRange(e.start, e.quantity, {});
            frame.meaning
                = FillText(TrText("TListener", "%1 lesen von %2"), {Joined(frame.rows, ", "), Slave(e.slave)});
        } else if (registerWrite) {
            const size_t at = e.function == kWriteSingleRegister ? kSingleValueAt : kWriteDataAt;
            frame.rows = DecodeRange(e.start, e.quantity, f.subspan(at, f.size() - at - kCrcSize));
            frame.meaning
                = FillText(TrText("TListener", "%1 geschrieben an %2"), {Joined(frame.rows, "; "), Slave(e.slave)});
        } else {
            frame.meaning = FillText(TrText("TListener", "%1 an %2"), {FunctionText(e.function), Slave(e.slave)});
        }
        break;
    case RtuEventType::Answer:
        if (!e.paired) {
            frame.meaning = TrText("TListener", "Antwort ohne passende Anfrage");
        } else if (e.exceptionCode != 0) {
            frame.meaning = TrText("TListener", "Anfrage abgelehnt");
        } else if (registerRead) {
            frame.rows = DecodeRange(e.start, e.quantity, f.subspan(kReadDataAt, f.size() - kReadDataAt - kCrcSize));
            frame.meaning = Joined(frame.rows, "; ");
        } else {
            frame.meaning = TrText("TListener", "Schreiben bestätigt");
        }
        break;
    case RtuEventType::NoAnswer:
        frame.meaning = FillText(TrText("TListener", "%1 antwortet nicht"), {Slave(e.slave)});
        break;
    case RtuEventType::Unknown:
        frame.meaning = FillText(TrText("TListener", "Funktion %1: Bedeutung unbekannt"), {std::to_string(e.function)});
        break;
    case RtuEventType::CrcError:
        frame.meaning = TrText("TListener", "Rahmen beschädigt");
        break;
    case RtuEventType::Skipped:
        frame.meaning = FillText(TrText("TListener", "%1 Bytes ohne Rahmen"), {std::to_string(e.skipped)});
        break;
    }
    sink(frame);
}

// A timeout and a damaged frame are shown on the answer side.
std::string TListener::DirectionText(RtuEventType type)
{
    switch (type) {
    case RtuEventType::Request:
        return TrText("TListener", "Anfrage");
    case RtuEventType::Answer:
    case RtuEventType::NoAnswer:
    case RtuEventType::CrcError:
        return TrText("TListener", "Antwort");
    case RtuEventType::Unknown:
        return TrText("TListener", "unbekannt");
    case RtuEventType::Skipped:
        return TrText("TListener", "Störung");
    }
    return "";
}

std::string TListener::FunctionText(uint8_t function)
{
    for (const FunctionName& name : kFunctionNames) {
        if (name.code == function)
            return std::to_string(function) + " " + TrText("TListener", name.text);
    }
    return std::to_string(function);
}

// Shown in the chosen language; `shown` false gives the German that JSON output keeps.
std::string TListener::OutcomeText(const RtuEvent& e, bool shown)
{
    // Both languages start from the same German literal: it is either translated or returned as it
    // is, so JSON outcomes do not change with the chosen language.
    const auto in = [shown](const char* german) { return shown ? TrText("TListener", german) : std::string(german); };
    switch (e.type) {
    case RtuEventType::Request:
        return in(KMM_TEXT("TListener", "gesendet"));
    case RtuEventType::Answer: {
        if (e.exceptionCode == 0)
            return "OK";
        // Room for the two hex digits and the end: code 2 reads "Exception 02", followed by its
        // name if it has one.
        char code[8];
        std::snprintf(code, sizeof code, "%02X", e.exceptionCode);
        const std::string name = ModbusExceptionName(e.exceptionCode);
        return std::string("Exception ") + code + (name.empty() ? "" : ": " + name);
    }
    case RtuEventType::NoAnswer:
        return in(KMM_TEXT("TListener", "Keine Antwort"));
    case RtuEventType::Unknown:
        return in(KMM_TEXT("TListener", "CRC gültig"));
    case RtuEventType::CrcError:
        return in(KMM_TEXT("TListener", "CRC-Fehler"));
    case RtuEventType::Skipped:
        return in(KMM_TEXT("TListener", "übersprungen"));
    }
    return "";
}

std::string TListener::TextLine(const HeardFrame& frame, int64_t startUs)
{
    const RtuEvent& e = frame.event;
    char head[64];
    std::snprintf(head, sizeof head, "%10.3f  %3u  %-9s ", static_cast<double>(e.timeUs - startUs) / 1e6,
        static_cast<unsigned>(e.slave), DirectionText(e.type).c_str());
    std::string line = head;
    // Skipped bytes belong to no frame, so the columns for function, range and outcome are left
    // out and the line ends with the meaning.
    if (e.type == RtuEventType::Skipped)
        return line + frame.meaning;
    char range[48];
    std::snprintf(
        range, sizeof range, " %5u  %4u  ", static_cast<unsigned>(e.start), static_cast<unsigned>(e.quantity));
    std::string function = FunctionText(e.function);
    // Pads short names to 24 bytes so that the next columns line up; the maximum keeps a longer
    // name from being cut.
    function.resize(std::max<size_t>(function.size(), 24), ' ');
    line += function + range + OutcomeText(e);
    // A negative time means that none was measured. 12300 us are shown as 12.3 ms.
    if (e.responseUs >= 0) {
        char ms[24];
        std::snprintf(ms, sizeof ms, " (%.1f ms)", static_cast<double>(e.responseUs) / 1000.0);
        line += ms;
    }
    return line + "  " + frame.meaning;
}

std::string TListener::JsonLine(const HeardFrame& frame, int64_t startUs)
{
    // Indexed by the number of the event type, so the order here must follow the declaration of
    // RtuEventType; a new type needs its name at the same place.
    static const char* const kTypes[] = {"request", "answer", "no_answer", "unknown", "crc_error", "skipped"};
    const RtuEvent& e = frame.event;
    char number[32];
    // Six decimals keep the full microsecond resolution: 1234567 us after the start become
    // 1.234567.
    std::snprintf(number, sizeof number, "%.6f", static_cast<double>(e.timeUs - startUs) / 1e6);
    std::string json = std::string("{\"time\":") + number + ",\"type\":\"" + kTypes[static_cast<int>(e.type)] + "\"";
    if (e.type == RtuEventType::Skipped)
        return json + ",\"bytes\":" + std::to_string(e.skipped) + "}";
    json += ",\"slave\":" + std::to_string(e.slave) + ",\"function\":" + std::to_string(e.function)
        + ",\"start\":" + std::to_string(e.start) + ",\"quantity\":" + std::to_string(e.quantity)
        + ",\"outcome\":" + JsonString(OutcomeText(e, false));
    // This key and response_ms appear only when there is something to tell, so a reader must take
    // them as optional.
    if (e.exceptionCode != 0)
        json += ",\"exception\":" + std::to_string(e.exceptionCode);
    if (e.responseUs >= 0) {
        std::snprintf(number, sizeof number, "%.3f", static_cast<double>(e.responseUs) / 1000.0);
        json += std::string(",\"response_ms\":") + number;
    }
    json += ",\"meaning\":" + JsonString(frame.meaning) + ",\"rows\":{";
    bool first = true;
    for (const DecodedRow& row : frame.rows) {
        // Registers without a catalog entry have no key to be listed under, and an entry the frame
        // covers only in part has no complete value. Both are left out here but can still appear
        // in the meaning.
        if (row.entry == nullptr || row.cover != DecodedRow::Cover::Whole)
            continue;
        json += (first ? "" : ",") + JsonString(row.entry->key) + ":";
        first = false;
        // Serial numbers and firmware blocks are written as quoted text, other values as plain
        // numbers. A row without a value becomes null, as in a read request, which lists its keys
        // before the values are known.
        const bool number
            = row.hasValue && row.entry->kind != ValueKind::Serial && row.entry->kind != ValueKind::FirmwareBlock;
        json += !row.hasValue ? "null" : number ? std::to_string(row.value) : JsonString(row.text);
    }
    return json + "}}";
}

// Fits the listener's event types into the fewer directions and outcomes of the monitor: an
// unknown frame counts as a sent request, skipped bytes as an answer with a CRC error.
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
    // A timeout put no answer on the wire, so its record keeps empty bytes.
    if (e.type != RtuEventType::NoAnswer)
        record.bytes = e.bytes;
    record.meaning = frame.meaning;
    return record;
}

// The list has to stay in the order of the placeholders %1 to %7; a translation may move the
// placeholders, not the values.
std::string TListener::SummaryText(const RtuCounters& c)
{
    return FillText(TrText("TListener",
                        "%1 Anfragen, %2 Antworten (%3 Exceptions), %4 ohne Antwort, %5 unbekannt, %6 CRC-Fehler, "
                        "%7 Bytes übersprungen"),
        {std::to_string(c.requests), std::to_string(c.answers), std::to_string(c.exceptions),
            std::to_string(c.noAnswers), std::to_string(c.unknown), std::to_string(c.crcErrors),
            std::to_string(c.skippedBytes)});
}
