#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "AccessPolicy.h"
#include "ByteArray.h"
#include "ServeSettings.h"

// The audit trail: one tab-separated UTF-8 line per write and per refusal (time, client, role,
// unit, function, address, count, values, outcome); reads are only counted.
class TAudit {
public:
    using Sink = std::function<void(const std::string& line)>;
    using WallClock = std::function<int64_t()>; // milliseconds since 1970 UTC

    TAudit(Sink sink, WallClock clock);

    // True for what gets a line even when it went through: the writes 5, 6, 15, 16, 23.
    static bool Audited(uint8_t function);
    // Notes the end of a request: a line when it is audited or refused, otherwise a count.
    void Record(const std::string& client, ServeRole role, uint8_t unit, const ByteArray& pdu,
        const std::string& outcome, bool refused);
    // The same for a client's grant: a certificate's role under its own name.
    void Record(const std::string& client, const ClientGrant& grant, uint8_t unit, const ByteArray& pdu,
        const std::string& outcome, bool refused);
    // A client refused at connect, before it has a role.
    void RecordConnect(const std::string& client, const std::string& reason);
    // Told the end of every request and every refusal at connect (role "none"), for the metrics.
    std::function<void(const std::string& client, const char* role, const std::string& outcome, bool refused)>
        onOutcome;
    uint64_t Reads() const { return reads; }
    uint64_t Lines() const { return lines; }

    // "exception 0B", the outcome of an answer that is an exception.
    static std::string ExceptionOutcome(uint8_t code);
    // The line as Record writes it, without the newline.
    static std::string Line(int64_t timeMs, const std::string& client, ServeRole role, uint8_t unit,
        const ByteArray& pdu, const std::string& outcome);
    static std::string Line(int64_t timeMs, const std::string& client, const std::string& role, uint8_t unit,
        const ByteArray& pdu, const std::string& outcome);

private:
    Sink sink;
    WallClock clock;
    uint64_t reads = 0;
    uint64_t lines = 0;
};
