#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// What the splitter found in the received stream.
enum class RtuEventType : uint8_t {
    Request,
    Answer, // a normal or an exception answer; see exceptionCode
    NoAnswer, // the open request's slave stayed silent until the next request; bytes are the request's
    Unknown, // a frame with a valid CRC whose function the shape rules do not know
    CrcError, // a frame of a known shape whose CRC does not hold
    Skipped, // bytes that belong to no frame: noise, a frame cut short, a wrong baud rate
};

// One event. For an answer, start and quantity are those of the request it answers (when
// paired); for a write request they come from the frame itself. Bytes live only during the call.
struct RtuEvent {
    RtuEventType type = RtuEventType::Skipped;
    int64_t timeUs = 0; // arrival of the chunk that held the frame's last byte
    uint8_t slave = 0;
    uint8_t function = 0; // without the exception bit
    uint8_t exceptionCode = 0; // non-zero for an exception answer
    uint16_t start = 0;
    uint16_t quantity = 0;
    bool paired = false; // an answer that belongs to the open request
    int64_t responseUs = -1; // paired answers: from the request's last byte to the answer's
    size_t skipped = 0; // Skipped: how many bytes
    std::span<const uint8_t> bytes;
    std::span<const uint8_t> request; // paired answers: the request's bytes
};

struct RtuCounters {
    uint64_t requests = 0;
    uint64_t answers = 0;
    uint64_t exceptions = 0;
    uint64_t noAnswers = 0;
    uint64_t unknown = 0;
    uint64_t crcErrors = 0;
    uint64_t skippedBytes = 0;
    uint64_t Frames() const { return requests + answers + unknown; }
};

// Splits a received Modbus RTU byte stream, fed in chunks of any size with their arrival
// times, into frames, tells requests from answers and pairs them. A gap of at least
// `silenceUs` between chunks ends a frame, unless a frame begun before it is made whole with a
// sound CRC by the bytes after it (a stalled reader or adapter makes gaps the line never had);
// inside a chunk the function code's length rules propose boundaries and the CRC decides.
// Holds at most a few hundred bytes whatever arrives.
class TRtuSplitter {
public:
    using Sink = std::function<void(const RtuEvent&)>;
    static constexpr int64_t kDefaultSilenceUs = 30000; // above a USB adapter's latency plus a poll
    static constexpr int64_t kPartialHoldUs = 1000000; // quiet time after which a partial frame is given up

    // `charUs` is the line time of one character (10 or 11 bits); a chunk's own bytes took that
    // long each on the line, so they do not count as silence before it. 0: not known.
    explicit TRtuSplitter(Sink sink, int64_t silenceUs = kDefaultSilenceUs, int64_t charUs = 0);

    void Feed(const uint8_t* data, size_t n, int64_t timeUs);
    // Ends a frame in progress once the line has been quiet long enough.
    void Idle(int64_t nowUs);
    // Ends whatever is pending, the open request included (as unanswered).
    void Finish(int64_t nowUs);
    void Reset();

    const RtuCounters& Counters() const { return counters; }
    size_t Pending() const { return bytes.size() - head; }
    static constexpr size_t kMaxPending = 1024;

private:
    enum class Match { Found, NeedMore, None };
    struct Candidate {
        size_t length = 0;
        bool request = false;
    };
    struct Shape {
        Match match = Match::None;
        size_t length = 0;
        bool request = false;
        size_t badCrcLengths[2] = {}; // complete candidates whose CRC failed
        size_t badCrcCount = 0;
    };

    void Process(bool ended);
    bool PartialAtHead() const;
    bool ResolveGap(bool ended);
    Shape TryAt(size_t at, bool ended) const;
    bool Plausible(const uint8_t* f, size_t length, bool request) const;
    bool AnswersOpen(const uint8_t* f, size_t length) const;
    void Emit(size_t length, bool request);
    void EmitOther(RtuEventType type, size_t length);
    void FlushSkipped();
    void CloseOpen(int64_t timeUs);
    void Compact();

    Sink sink;
    int64_t silenceUs;
    int64_t charUs;
    std::vector<uint8_t> bytes;
    std::vector<int64_t> times;
    size_t head = 0;
    static constexpr size_t kNoGap = SIZE_MAX;
    size_t gapAt = kNoGap; // where bytes after a gap inside a begun frame start
    int64_t lastUs = 0;
    bool any = false;
    size_t skipped = 0;
    int64_t skippedUs = 0;
    std::vector<uint8_t> open; // the open request's bytes; empty when none
    int64_t openUs = 0;
    RtuCounters counters;
};
