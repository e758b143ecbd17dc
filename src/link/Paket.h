#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ByteArray.h"
#include "Crc16.h"
#include "FrameObserver.h"
#include "Ftdi.h"
#include "LinkFraming.h"
#include "LinkPort.h"
#include "Modbus.h"
#include "Register.h"
#include "TcpClient.h"

enum class PaketState : int32_t { Idle = 0, Awaiting = 1, Done = 2, Invalid = 3, TimedOut = 4 };

// How the engine decides that an answer is complete. By ticks (the window): after 3 ticks
// without new bytes, the time-out counted in ticks. By the wire (kmm): as soon as the
// answer's expected length has arrived and checks out, the time-out in milliseconds on the
// clock; Tick() may then be called as often as the caller likes (on arriving data, or every ms).
struct PaketPacing {
    bool byWire = false;
    uint32_t timeoutMs = 0; // 0: the request's time-out ticks at 10 ms each
    uint32_t baudRate = 0; // RTU line rate for the 3.5-character gap before a request; 0: no gap
    uint32_t delayMs = 0; // a pause between the end of one transaction and the next request
};

// How requests and answers travel over an attached TCP connection: as Modbus TCP messages
// (MBAP header, no CRC), or as bare RTU frames with their CRC, the way a serial device server
// in transparent mode passes them between the connection and its RS485 line.
enum class TcpFraming : uint8_t { Mbap, Rtu };

// A Modbus TCP answer that arrived after its request's transaction had ended, told by its
// transaction id: a gateway in front of a slow line answers later than the master waited.
struct LateAnswer {
    uint8_t slave = 0; // the unit of its request
    uint8_t exceptionCode = 0; // 0: no exception answer
    int64_t roundTripUs = 0; // from its request to its arrival
};

// Runs one Modbus transaction at a time over the adapter (RTU) or, while a TCP
// client is attached, over TCP in the client's framing. Driven by Tick(); never blocks. A response counts
// as complete after 3 ticks without new bytes; the time-out (in ticks) bounds it all.
// With wire pacing (SetPacing) an answer is complete at its expected length instead.
class TPaket {
public:
    explicit TPaket(TFtdi& adapter);

    // Start a read (function 3) or write (function 16) of rows first..last of
    // target; true when the request was sent. Refusals send nothing.
    bool ReadRange(TRegister* target, uint32_t timeoutTicks, int first, int last);
    bool WriteRange(TRegister* target, uint32_t timeoutTicks, int first, int last);
    // The tag of the next ReadRange or WriteRange, carried by every frame record of that
    // transaction; a transaction started without one is untagged.
    void TagNext(const FrameTag& tag) { nextTag = tag; }

    void Tick();
    void Reset();
    bool IsBusy() const;
    // Wire pacing: how soon, in microseconds, the engine must be ticked again even when no byte
    // arrives (a request waiting out the RTU gap, a partial answer, the time-out); arrivals tick
    // it anyway. 0 when it should be ticked at once.
    int64_t WakeInUs() const;
    bool IsDone() const;
    void Acknowledge();
    PaketState State() const { return state; }

    bool IsTcpActive() const;
    // True while Modbus TCP messages are the framing; RTU frames over TCP count as RTU.
    bool IsMbapActive() const;
    void AttachTcp(ITcpClient* client, TcpFraming framing = TcpFraming::Mbap);
    void DetachTcp();
    TcpFraming Framing() const { return tcpFraming; }
    // Counts AttachTcp and DetachTcp: after a change the peer may be another controller.
    uint32_t TcpChanges() const { return tcpChanges; }

    // Hands every frame sent and every answer evaluated to `observer` (null: nobody),
    // time-stamped by `clock` (empty: the steady clock). Changes nothing the engine does.
    void SetFrameObserver(IFrameObserver* observer, FrameClock clock = {});
    // The link names the observer is told: the adapter's name and the TCP peer (host:port).
    void SetAdapterLabel(std::string label) { adapterLabel = std::move(label); }
    void SetTcpLabel(std::string label) { tcpLabel = std::move(label); }

    // Told of each late Modbus TCP answer (null: nobody). Changes nothing the engine does.
    void SetLateAnswerListener(std::function<void(const LateAnswer&)> listener) { lateListener = std::move(listener); }
    // The exception code of the last answer judged; 0 when it was no exception.
    uint8_t LastExceptionCode() const { return lastExceptionCode; }

    // Chooses the pacing for the transactions started from now on; `clock` (empty: the
    // steady clock, or the observer's) measures the wire pacing's time-outs and gaps.
    void SetPacing(const PaketPacing& pacing, FrameClock clock = {});
    const PaketPacing& Pacing() const { return pacing; }

private:
    bool PrepareRange(TRegister* target, int first, int last, uint16_t& start, uint16_t& quantity, uint8_t& slave);
    bool Send(const ByteArray& frame, uint32_t timeoutTicks, const FrameTag& given);
    bool WriteTicked(const ByteArray& frame);
    bool WriteRequest(const ByteArray& frame);
    bool Mbap() const { return tcpPort.Attached() && tcpFraming == TcpFraming::Mbap; }
    // The link a request goes out on and its answer comes in on, and how it is framed there.
    ILinkPort& Port() { return tcpPort.Attached() ? static_cast<ILinkPort&>(tcpPort) : adapterPort; }
    TLinkFraming LinkFraming() const { return Mbap() ? TLinkFraming::Mbap() : TLinkFraming::Rtu(); }
    int64_t NextSendUs() const;
    void Ended();
    void Poll();
    void Judge(bool overTcp, bool complete);
    bool SendByWire(const ByteArray& frame, uint32_t timeoutTicks);
    bool WriteRtuNow();
    int64_t GapUs() const;
    void PollByWire();
    void DropWaiting();
    bool TakeByWire(ILinkPort& port, TLinkFraming framing);
    bool IsWholeButBroken(int64_t now) const;
    void ReportRequest(const ByteArray& frame, const ByteArray& wire, bool overTcp, bool viaClient);
    void ReportAnswer(bool overTcp, FrameOutcome outcome, uint8_t exceptionCode);
    void ReportDropped(const uint8_t* bytes, size_t count, bool overTcp);
    void ReportTimeout();
    void ReportOverflow(bool overTcp);
    void NoteSent(uint8_t slave);
    void NoteLate(const uint8_t* bytes, size_t count, bool inProgress);
    void Report(FrameRecord& record, bool overTcp);

    TAdapterPort adapterPort;
    TModbus modbus;
    TRegister* target = nullptr;
    ByteArray responseData;
    PaketState state = PaketState::Idle;
    uint32_t timeoutTicks = 0;
    // Where the answer stands: nothing awaited, awaited without a byte yet, bytes arriving.
    enum class RxPhase { Idle, AwaitingFirstByte, Receiving } rxPhase = RxPhase::Idle;
    uint32_t bytesSeen = 0;
    int32_t quietTicks = 0;
    ByteArray rxFrame;
    ByteArray writeData; // data of the current write request, kept so `request` never dangles
    ModbusRequest request;
    uint16_t transactionId = 0;
    TTcpPort tcpPort; // the attached TCP client, if any
    TcpFraming tcpFraming = TcpFraming::Mbap;
    uint32_t tcpChanges = 0;

    IFrameObserver* observer = nullptr;
    FrameTag nextTag;
    FrameTag sendingTag; // of the request accepted last, until it goes out
    FrameTag tag; // of the request that went out last
    FrameClock clock;
    std::string adapterLabel;
    std::string tcpLabel;
    ByteArray rxMessage; // the last TCP answer as received, MBAP header included
    int64_t lastByteUs = 0; // when the answer last grew (only while observed)
    bool requestOverTcp = false; // the request went out as a Modbus TCP message
    bool requestViaClient = false; // the request went out on the TCP connection

    PaketPacing pacing;
    ByteArray rxBuffer; // wire pacing: bytes received and not yet taken or dropped
    ByteArray pendingFrame; // wire pacing: an RTU request waiting for the line's gap
    bool sendPending = false;
    int64_t deadlineUs = 0;
    int64_t gapEndUs = 0; // no RTU request goes out before
    int64_t timeoutUs = 0;
    int64_t endedUs = 0; // when the last transaction ended, for the pause before the next request
    bool anyEnded = false; // endedUs holds such a time

    // The last Modbus TCP requests, so that an answer arriving after its transaction is known.
    struct SentRequest {
        uint16_t id = 0;
        uint8_t slave = 0;
        int64_t sentUs = 0;
        bool open = false; // no answer to it seen yet
    };
    std::array<SentRequest, 16> sentRequests{};
    size_t sentNext = 0;
    std::function<void(const LateAnswer&)> lateListener;
    uint8_t lastExceptionCode = 0;
};
