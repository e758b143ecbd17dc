#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FrameObserver.h"
#include "RangeDecoder.h"
#include "RtuSplitter.h"

// One frame heard on the bus with what it means for the controller.
struct HeardFrame {
    const RtuEvent& event;
    std::vector<DecodedRow> rows; // the rows a register read or write moves, values where the frame has them
    std::string meaning; // "Modbus Ladestrom [mA]: 16000 geschrieben an Slave 3"
};

// Listens to a bus that has a master of its own: splits what arrives into frames, pairs
// them, and decodes reads and writes of any start and quantity through the catalog.
class TListener {
public:
    using Sink = std::function<void(const HeardFrame&)>;

    explicit TListener(Sink sink, int64_t charUs = 0, int64_t silenceUs = TRtuSplitter::kDefaultSilenceUs);
    // The line time of one character in microseconds: start bit, 8 data bits, parity, stop bits.
    static int64_t CharacterUs(uint32_t baudRate, bool parity, int stopBits);

    void Feed(const uint8_t* data, size_t n, int64_t timeUs) { splitter.Feed(data, n, timeUs); }
    void Idle(int64_t nowUs) { splitter.Idle(nowUs); }
    void Finish(int64_t nowUs) { splitter.Finish(nowUs); }
    const RtuCounters& Counters() const { return splitter.Counters(); }

    // Texts in the chosen language; the meaning is given in it when the frame is heard.
    static std::string DirectionText(RtuEventType type);
    static std::string FunctionText(uint8_t function);
    static std::string OutcomeText(const RtuEvent& event, bool shown = true);
    // One line for a terminal: time since `startUs` in seconds, slave, direction, function,
    // start, quantity, outcome, meaning.
    static std::string TextLine(const HeardFrame& frame, int64_t startUs);
    // One JSON object (no line end); the decoded rows as catalog keys and values, the outcome in German.
    static std::string JsonLine(const HeardFrame& frame, int64_t startUs);
    // The frame as the traffic monitor takes it; bytes and meaning live as long as `frame`.
    static FrameRecord Record(const HeardFrame& frame, std::string_view link);
    // "12 Anfragen, 11 Antworten (1 Exception), 1 ohne Antwort, 0 unbekannt, 0 CRC-Fehler, 3 Bytes übersprungen"
    static std::string SummaryText(const RtuCounters& counters);

private:
    void Decode(const RtuEvent& event);

    TRtuSplitter splitter;
    Sink sink;
};
