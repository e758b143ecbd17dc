#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FrameObserver.h"
#include "MetricsRegistry.h"

// Turns what the bus engine sees into the gateway's metrics: counts of requests, answers and
// faults per unit, bytes and time on the wire, answer times, and the controllers' status values
// decoded with the catalog from every answer that passes, whoever asked. A value no answer brought
// is absent; a unit that stops answering keeps its values and their ages. Label values are unit and
// code numbers, catalog keys and texts, hex digits of the serial number: never text from the wire.
class TMetricsFeed : public IFrameObserver {
public:
    // The line's speed for the time on the wire; 0 leaves the utilisation out (a TCP bus).
    struct Line {
        uint32_t baud = 0;
        uint32_t bitsPerCharacter = 11; // start, 8 data, parity or a second stop bit, stop
    };
    static constexpr int64_t kUtilisationWindowUs = 10'000'000;

    TMetricsFeed(TMetricsRegistry& registry, Line line);

    void OnFrame(const FrameRecord& frame) override;
    // Requests waiting for the bus, all clients together.
    void SetQueueDepth(size_t depth);
    // Requests on the bus that this gateway did not send (another master).
    void OnForeignMaster(uint64_t requests = 1);
    // The moment the last answer that carried the unit's status block passed; -1 for none.
    int64_t LastStatusUs(uint8_t unit) const;

private:
    struct Pending {
        uint8_t function = 0;
        uint16_t start = 0;
        uint16_t quantity = 0;
        int64_t sentUs = 0;
        std::vector<uint8_t> writeData; // the registers a write request carries, wire order
    };
    struct Unit {
        bool basic = false;
        std::string product, version, serial; // identity as the info series shows it
        std::vector<std::string> infoLabels; // of the info series shown, empty before
        int64_t statusUs = -1;
    };
    void CountWire(size_t bytes, int64_t timeUs);
    void TakeRows(uint8_t unit, uint16_t start, uint16_t quantity, const uint8_t* data, size_t size, int64_t timeUs);
    void ShowIdentity(uint8_t unit, Unit& state);

    TMetricsRegistry& registry;
    Line line;
    int requests, answers, timeouts, crcErrors, exceptions, badAnswers, noise, bytes, wireSeconds, utilisation,
        queueDepth, foreign, answerSeconds, valueAge, info;
    struct ValueFamily {
        int row;
        int family;
        double scale;
    };
    std::vector<ValueFamily> valueFamilies;
    std::map<uint8_t, Pending> pending;
    std::map<uint8_t, Unit> units;
    int64_t windowStartUs = -1;
    double windowBusySeconds = 0;
};
