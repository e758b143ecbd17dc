#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "Clock.h"

enum class FrameDirection : uint8_t { Request, Answer };

// What became of a frame. A request is always Sent; an answer, or the lack of one, is
// judged against the request it belongs to.
enum class FrameOutcome : uint8_t {
    Sent,
    Ok,
    CrcError,
    Exception, // the controller refused the request; see the exception code
    WrongSlave,
    WrongFunction,
    WrongLength, // byte count, frame length or the echoed start and quantity do not fit
    Cut, // fewer bytes than the answer needs, then silence
    Rejected, // a well-formed answer whose data the register table did not take
    TimedOut, // no complete answer within the time-out; no bytes were read
    Dropped, // bytes that answer nothing awaited (a late answer, noise), skipped
};
constexpr int kFrameOutcomeCount = static_cast<int>(FrameOutcome::Dropped) + 1;

// Who started a transaction and what for, as the one that started it names it: it travels
// unchanged in every frame record of that transaction, so no observer has to guess it back
// from the bytes. The engine never reads it.
struct FrameTag {
    int32_t job = 0; // the starter's job code; 0: none (untagged)
    int16_t firstRow = -1; // the register rows the transaction moves; -1: none
    int16_t lastRow = -1;
    uint16_t block = 0; // firmware block `block` of `blocks`; 0: not a block
    uint16_t blocks = 0;
};

// One frame as the transaction engine saw it. Slave, function, start and quantity are
// those of the request the frame belongs to. The bytes are exactly those on the wire
// (with the MBAP header over TCP); they and the link name live only during the call.
struct FrameRecord {
    int64_t timeUs = 0; // monotonic, microseconds; for an answer the arrival of its last byte
    FrameDirection direction = FrameDirection::Request;
    FrameOutcome outcome = FrameOutcome::Sent;
    uint8_t exceptionCode = 0; // with FrameOutcome::Exception
    bool overTcp = false;
    uint8_t slave = 0;
    uint8_t function = 0;
    uint16_t start = 0;
    uint16_t quantity = 0;
    std::string_view link; // adapter name or host:port
    std::span<const uint8_t> bytes;
    std::string_view meaning; // set for frames heard on the bus: what they mean for the controller
    FrameTag tag; // the transaction's tag; heard frames have none
};

// Sees every frame the engine sends and every answer it evaluates, from inside Tick:
// it must not call back into the engine.
class IFrameObserver {
public:
    virtual ~IFrameObserver() = default;
    virtual void OnFrame(const FrameRecord& frame) = 0;
};

// Monotonic time in microseconds; a test hands in its own.
using FrameClock = std::function<int64_t()>; // SteadyClockMicros unless a test hands in its own
