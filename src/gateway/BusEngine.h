#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "ByteArray.h"
#include "FrameObserver.h"
#include "LinkPort.h"

// How one transaction on the bus ended.
struct BusOutcome {
    enum class Kind : uint8_t {
        Answer, // a whole answer with a sound CRC: `pdu` holds it (maybe an exception answer)
        Silent, // no byte within the unit's wait
        Garbage, // bytes that are no answer to the request (wrong unit or function, CRC, length, cut short)
        Sent, // a broadcast, which nobody answers
        LinkDown, // the port is closed or failed
    };
    Kind kind = Kind::Silent;
    ByteArray pdu;
    int64_t answerUs = 0; // from the end of sending to the answer's first byte
};

// The gateway's RTU master: one transaction at a time over a port. It keeps the 3.5-character gap
// before each request (longer after noise), builds the frame from the PDU and completes the answer
// by its length and CRC. Driven by Poll from the caller's loop; nothing here waits.
class TBusEngine {
public:
    // Told every byte that went out or came in (the monitor, the foreign master watch).
    using ByteTap = std::function<void(const uint8_t* data, size_t size, bool outgoing, int64_t timeUs)>;

    TBusEngine(ILinkPort& port, FrameClock clock);

    // The line's speed, for the gap and the time a request takes to go out; 0 for a link with no
    // line timing of its own (a device server paces its line itself).
    void SetBaudRate(uint32_t baud);
    void SetFrameObserver(IFrameObserver* observer, std::string linkName);
    void SetByteTap(ByteTap tap) { byteTap = std::move(tap); }
    // Told when the answer of a unit that was taken for silent arrives after all (before or during
    // the next transaction), with how long after its request's end it came; it answers nothing now.
    std::function<void(uint8_t unit, int64_t answerUs)> onLateAnswer;

    bool Busy() const { return phase != Phase::Idle; }
    // Starts a transaction for `unit` with `pdu`, waiting `waitUs` for the answer's first byte (none
    // for the broadcast address). False, nothing started, while busy or for an empty PDU.
    bool Start(uint8_t unit, const ByteArray& pdu, int64_t waitUs);
    // Moves the transaction on; true once it has ended, with `outcome` set.
    bool Poll(BusOutcome& outcome);
    // Reads and drops what arrives while idle (told to the tap), so that the gap counts from it.
    void PollIdle();
    // When Poll should run next at the latest, on the clock's scale (0 while idle).
    int64_t WakeAtUs() const;

    // The gap before the next request: 3.5 characters, the longer fixed one while the line is noisy.
    int64_t GapUs() const { return noisy ? noisyGapUs : quietGapUs; }

private:
    enum class Phase : uint8_t { Idle, Gap, Awaiting, Turnaround };

    bool Send(int64_t now, BusOutcome& outcome);
    bool Receive(int64_t now, BusOutcome& outcome);
    bool ReadWaiting(int64_t now, ByteArray& into);
    bool End(BusOutcome::Kind kind, BusOutcome& outcome, FrameOutcome seen);
    void Observe(FrameDirection direction, FrameOutcome outcome, const ByteArray& bytes, int64_t now);
    // The length of the silent unit's whole, sound answer at the front of `bytes`; 0 for none, and
    // `more` set while what is there may still become one.
    size_t LateAnswerAt(const ByteArray& bytes, bool& more) const;
    void TakeLateAnswers(ByteArray& bytes, int64_t now);

    ILinkPort& port;
    FrameClock clock;
    IFrameObserver* observer = nullptr;
    std::string link;
    ByteTap byteTap;
    int64_t quietGapUs = 0;
    int64_t noisyGapUs = 0;
    bool noisy = false; // bytes that answered nothing came since the last sound answer or silence
    int64_t byteUs = 0; // one character on the line
    Phase phase = Phase::Idle;
    ByteArray frame; // the request with its CRC
    ByteArray answer;
    int64_t waitUs = 0;
    int64_t lastActivityUs = 0;
    int64_t sentUs = 0; // when the request's last byte left
    int64_t firstByteUs = 0;
    int64_t deadlineUs = 0;
    bool linkFailed = false;
    bool silentPending = false; // the last transaction ended silent, its answer may still come
    uint8_t silentUnit = 0;
    uint8_t silentFunction = 0;
    int64_t silentSentUs = 0;
};
