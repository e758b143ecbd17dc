#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ByteArray.h"
#include "Crc16.h"
#include "Frames.h"
#include "FtdiDriver.h"
#include "TcpClient.h"

// One request as the controller saw it (addresses count bytes, quantities registers).
struct Request {
    uint8_t slave = 0;
    uint8_t function = 0;
    uint16_t start = 0;
    uint16_t quantity = 0;
    bool operator==(const Request&) const = default;
};

inline void PrintTo(const Request& r, std::ostream* os)
{
    *os << "{slave " << int(r.slave) << ", fc " << int(r.function) << ", start " << r.start << ", qty " << r.quantity
        << "}";
}

// A controller at the register level, for tests that drive the engine, the manager or the
// window tick by tick: byte-addressed memory behind the slave addresses in `slaves`. A read
// of start s and quantity q answers the 2q bytes from address s, a write stores them; other
// addresses stay silent. Writing 1 to the bootloader command (address 115) switches row 0 to
// bootloader mode after `readsBeforeBoot` more identity reads; writing 2 to address 501
// starts the firmware again. Writing 1 to address 501 begins an update: the blocks written
// to address 503 from then on collect in `image`, and with `countsBlocks` row 74 (address
// 571) counts them like a bootloader.
class InMemoryController {
public:
    // Corrupt: executed, the answer's CRC broken; Busy: not executed, exception 06.
    enum class Answer { Normal, Silent, Corrupt, Busy };

    explicit InMemoryController(uint8_t slave)
        : slaves{slave}
    { }

    std::set<uint8_t> slaves;
    std::array<uint8_t, 1024> memory{};
    Answer answer = Answer::Normal;
    // Overrides `answer` for single requests: gets the request and its number (from 0).
    std::function<Answer(const Request&, size_t)> policy;
    int readsBeforeBoot = 0;
    bool countsBlocks = false;
    ByteArray image;

    std::vector<Request> requests; // every well-formed request, also those to other addresses
    std::vector<ByteArray> payloads; // write data in request order, empty for reads

    void SetU16(uint16_t address, uint16_t value)
    {
        memory[address] = static_cast<uint8_t>(value >> 8);
        memory[address + 1] = static_cast<uint8_t>(value & 0xFF);
    }
    uint16_t U16(uint16_t address) const { return static_cast<uint16_t>(memory[address] << 8 | memory[address + 1]); }

    // Rows 0 to 4: mode, identification 0xA7C9, product type, version, and a serial number
    // whose 16 bytes count up from serialFirst.
    void SetIdentity(uint16_t mode, uint16_t type, uint16_t version, uint8_t serialFirst = 0x30)
    {
        SetU16(1, mode);
        SetU16(3, 0xA7C9);
        SetU16(5, type);
        SetU16(7, version);
        for (uint16_t i = 0; i < 16; ++i)
            memory[9 + i] = static_cast<uint8_t>(serialFirst + i);
    }

    // Takes one RTU request frame and gives the response frame, empty when it stays silent.
    ByteArray Handle(const ByteArray& frame)
    {
        if (frame.size() < 8 || TCRC16::Compute(frame.data(), frame.size()) != 0)
            return {};
        const Request request{frame[0], frame[1], static_cast<uint16_t>(frame[2] << 8 | frame[3]),
            static_cast<uint16_t>(frame[4] << 8 | frame[5])};
        requests.push_back(request);
        payloads.push_back(
            request.function == 16 && frame.size() > 9 ? ByteArray(frame.begin() + 7, frame.end() - 2) : ByteArray{});
        const Answer how = policy ? policy(request, requests.size() - 1) : answer;
        const size_t end = size_t(request.start) + 2u * request.quantity;
        if (how == Answer::Silent || !slaves.count(request.slave) || end > memory.size())
            return {};

        ByteArray reply{request.slave, request.function};
        if (how == Answer::Busy) {
            reply = WithCrc(ByteArray{request.slave, static_cast<uint8_t>(request.function | 0x80), 0x06});
            return reply;
        }
        if (request.function == 3) {
            ObserveIdentityRead(request);
            reply.push_back(static_cast<uint8_t>(2 * request.quantity));
            reply.insert(reply.end(), memory.begin() + request.start, memory.begin() + end);
        } else if (request.function == 16) {
            const ByteArray& data = payloads.back();
            if (data.size() != 2u * request.quantity)
                return {};
            std::copy(data.begin(), data.end(), memory.begin() + request.start);
            ObserveCommand(request);
            reply.insert(reply.end(), frame.begin() + 2, frame.begin() + 6);
        } else {
            return {};
        }
        reply = WithCrc(reply);
        if (how == Answer::Corrupt)
            reply.back() ^= 0x5A;
        return reply;
    }

private:
    void ObserveIdentityRead(const Request& request)
    {
        if (request.start != 1 || !booting)
            return;
        if (readsLeft == 0) {
            SetU16(1, 0);
            booting = false;
        } else {
            --readsLeft;
        }
    }
    void ObserveCommand(const Request& request)
    {
        if (request.start == 115 && U16(115) == 1) {
            booting = true;
            readsLeft = readsBeforeBoot;
        }
        if (request.start == 501 && U16(501) == 2)
            SetU16(1, 1);
        if (request.start == 501 && U16(501) == 1) {
            image.clear();
            SetU16(571, 0);
        }
        if (request.start == 503) {
            image.insert(image.end(), memory.begin() + 503, memory.begin() + 503 + 64);
            if (countsBlocks)
                SetU16(571, static_cast<uint16_t>(U16(571) + 1));
        }
    }

    bool booting = false;
    int readsLeft = 0;
};

// Bytes on their way back from the controller: each answer arrives after the next of `delays`
// calls of Advance (one per tick); a delay of 0 hands it over at once.
class Wire {
public:
    std::vector<int> delays{1, 2};

    void Send(ByteArray bytes)
    {
        if (!bytes.empty())
            inFlight.push_back({delays[next++ % delays.size()], std::move(bytes)});
    }
    template <typename Buffer> void Advance(Buffer& into)
    {
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            if (--it->ticksLeft <= 0) {
                into.insert(into.end(), it->bytes.begin(), it->bytes.end());
                it = inFlight.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct InFlight {
        int ticksLeft;
        ByteArray bytes;
    };
    std::vector<InFlight> inFlight;
    size_t next = 0;
};

// The adapter's driver with the controller at the far end of the RS485 line. It lists one
// adapter, kSerial, and opens only that; it records the line settings it is given. Without a
// wire the controller's answer is in the receive queue as soon as the request is written.
class BusDriver : public IFtdiDriver {
public:
    static constexpr const char* kSerial = "FT7A1B2C";

    explicit BusDriver(InMemoryController& controller, Wire* wire = nullptr)
        : controller(controller)
        , wire(wire)
    { }

    size_t writes = 0;
    std::vector<int> writeTicks; // the tick (Advance count + 1) of each write
    int now = 0;
    size_t failWriteNumber = SIZE_MAX; // this write (from 0) fails at the driver
    int opens = 0;
    int closes = 0;
    uint32_t baudRate = 0;
    uint8_t stopBits = 0xFF;
    uint8_t parity = 0xFF;
    Status baudRateStatus = kOk; // what SetBaudRate answers

    void Advance()
    {
        ++now;
        if (wire)
            wire->Advance(rx);
    }

    Status CreateDeviceInfoList(uint32_t& count) override
    {
        count = 1;
        return kOk;
    }
    Status GetDeviceInfoList(uint8_t* nodes, uint32_t& count) override
    {
        std::fill(nodes, nodes + kNodeSize, 0);
        std::copy_n(kSerial, std::char_traits<char>::length(kSerial), nodes + kNodeSerialOffset);
        count = 1;
        return kOk;
    }
    Status OpenEx(const char* serial, uint32_t, Handle& handle) override
    {
        ++opens;
        if (std::string(serial) != kSerial)
            return 2; // device not found
        handle = 1;
        return kOk;
    }
    Status Close(Handle) override
    {
        ++closes;
        return kOk;
    }
    Status Purge(Handle, uint32_t) override
    {
        rx.clear();
        return kOk;
    }
    Status SetBaudRate(Handle, uint32_t rate) override
    {
        baudRate = rate;
        return baudRateStatus;
    }
    Status SetDataCharacteristics(Handle, uint8_t, uint8_t stop, uint8_t par) override
    {
        stopBits = stop;
        parity = par;
        return kOk;
    }
    Status SetFlowControl(Handle, uint16_t, uint8_t, uint8_t) override { return kOk; }
    Status GetQueueStatus(Handle, uint32_t& count) override
    {
        count = static_cast<uint32_t>(rx.size());
        return kOk;
    }
    Status Read(Handle, uint8_t* buffer, uint32_t n, uint32_t& read) override
    {
        read = 0;
        while (read < n && !rx.empty()) {
            buffer[read++] = rx.front();
            rx.pop_front();
        }
        return kOk;
    }
    Status Write(Handle, const uint8_t* buffer, uint32_t n, uint32_t& written) override
    {
        if (writes++ == failWriteNumber)
            return 4; // I/O error
        writeTicks.push_back(now + 1);
        const ByteArray reply = controller.Handle(ByteArray(buffer, buffer + n));
        if (wire)
            wire->Send(reply);
        else
            rx.insert(rx.end(), reply.begin(), reply.end());
        written = n;
        return kOk;
    }

private:
    InMemoryController& controller;
    Wire* wire;
    std::deque<uint8_t> rx;
};

// A connected Modbus TCP client whose peer is the same controller; it unwraps the MBAP
// header for the controller and wraps its answer again.
class TcpPeer : public ITcpClient {
public:
    TcpPeer(InMemoryController& controller, Wire& wire)
        : controller(controller)
        , wire(wire)
    { }

    bool connected = true;
    size_t writes = 0;
    size_t throwOnWrite = SIZE_MAX; // this write (from 0) raises ETcpError

    void Advance() { wire.Advance(input); }

    void Connect(const std::string&, uint16_t, int) override { connected = true; }
    bool Connected() override { return connected; }
    void Disconnect() override { connected = false; }
    size_t InputBufferSize() const override { return input.size(); }
    void ClearInputBuffer() override { input.clear(); }
    void CheckForDataOnSource(int) override { }
    void Write(const ByteArray& message) override
    {
        if (writes++ == throwOnWrite)
            throw ETcpError("Socket-Fehler # 10054");
        const ByteArray reply = controller.Handle(WithCrc(ByteArray(message.begin() + 6, message.end())));
        if (reply.empty())
            return;
        const size_t length = reply.size() - 2;
        ByteArray wrapped{
            message[0], message[1], 0, 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
        wrapped.insert(wrapped.end(), reply.begin(), reply.end() - 2);
        wire.Send(wrapped);
    }
    void ReadBytes(ByteArray& out, size_t count) override
    {
        if (count > input.size())
            throw ETcpError("Lesefehler");
        out.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
    }

private:
    InMemoryController& controller;
    Wire& wire;
    ByteArray input;
};
