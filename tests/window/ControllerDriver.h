/*
 * Takes Modbus RTU frames from the code under test and answers them out of an array. Write passes
 * its buffer to Answer, which checks the CRC, logs the request, reads or changes the memory and
 * queues the reply; GetQueueStatus and Read then drain that queue. All of this happens inside the
 * call to Write, with no thread or timer, so the reply is complete when Write returns. A test sets
 * the slave address and memory first and afterwards inspects the requests, the open and close
 * counts and the line settings.
 */
#pragma once
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ByteArray.h"
#include "Crc16.h"
#include "FtdiDriver.h"

// One request as the controller saw it.
struct SeenRequest {
    uint8_t slave;
    uint8_t function;
    uint16_t start;
    uint16_t quantity;
    bool operator==(const SeenRequest&) const = default;
};

// The adapter's driver with one controller at the far end of the RS485 line, for the
// window tests: no adapter hardware runs here. The controller holds byte-addressed
// memory (a read of start s, quantity q answers the 2q bytes from address s; a write
// stores them) and answers its own slave address at once; other addresses stay silent.
class ControllerDriver : public IFtdiDriver {
public:
    static constexpr const char* kSerial = "FT7A1B2C";

    uint8_t slave = 5;
    std::array<uint8_t, 1024> memory{};

    // Holds each request of at least eight bytes with a valid CRC, including those for another
    // slave or with a function that gets no answer.
    std::vector<SeenRequest> requests;
    int opens = 0;
    int closes = 0;
    uint32_t baudRate = 0;
    // This and the parity stay 0xFF until SetDataCharacteristics is called; the word length given
    // there is not kept.
    uint8_t stopBits = 0xFF;
    uint8_t parity = 0xFF;

    void SetU16(uint16_t address, uint16_t value)
    {
        // High byte first: 0x0102 at address 5 puts 1 into byte 5 and 2 into byte 6. The address
        // may be at most 1022.
        memory[address] = static_cast<uint8_t>(value >> 8);
        memory[address + 1] = static_cast<uint8_t>(value & 0xFF);
    }

    // Row 0 mode (1 firmware), row 1 identification, row 2 product type, row 3 version, row 4 serial.
    void SetIdentity(uint16_t productType, uint16_t version)
    {
        SetU16(1, 1);
        SetU16(3, 0xA7C9);
        SetU16(5, productType);
        SetU16(7, version);
        // The serial fills bytes 9 to 24 with 0x10 to 0x1F, so a shifted or shortened read shows
        // in the values.
        for (uint16_t i = 0; i < 16; ++i)
            memory[9 + i] = static_cast<uint8_t>(0x10 + i);
    }

    Status CreateDeviceInfoList(uint32_t& count) override
    {
        count = 1;
        return kOk;
    }
    Status GetDeviceInfoList(uint8_t* nodes, uint32_t& count) override
    {
        // The buffer must hold one node. Zeroing it first also ends the serial with a zero byte,
        // since the copy below takes only its characters.
        std::memset(nodes, 0, kNodeSize);
        std::memcpy(nodes + kNodeSerialOffset, kSerial, std::strlen(kSerial));
        count = 1;
        return kOk;
    }
    Status OpenEx(const char* serial, uint32_t, Handle& handle) override
    {
        // Counted before the serial is compared, so a refused open counts too.
        ++opens;
        if (std::string(serial) != kSerial)
            return 2;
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
        pending.clear();
        return kOk;
    }
    Status SetBaudRate(Handle, uint32_t rate) override
    {
        baudRate = rate;
        return kOk;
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
        count = static_cast<uint32_t>(pending.size());
        return kOk;
    }
    Status Read(Handle, uint8_t* buffer, uint32_t n, uint32_t& read) override
    {
        // Never waits: it hands over what is queued, possibly nothing, and keeps the rest. With 25
        // bytes pending, a read of 5 leaves 20.
        read = std::min<uint32_t>(n, static_cast<uint32_t>(pending.size()));
        std::copy(pending.begin(), pending.begin() + read, buffer);
        pending.erase(pending.begin(), pending.begin() + read);
        return kOk;
    }
    Status Write(Handle, const uint8_t* buffer, uint32_t n, uint32_t& written) override
    {
        written = n;
        // The buffer has to be one whole frame; pieces from several writes are not joined.
        Answer(ByteArray(buffer, buffer + n));
        return kOk;
    }

private:
    void Answer(const ByteArray& frame)
    {
        // A CRC taken over an intact frame together with its own CRC bytes is 0. Eight bytes are a
        // complete read request: slave, function, start, quantity and CRC.
        if (frame.size() < 8 || TCRC16::Compute(frame.data(), frame.size()) != 0)
            return;
        const SeenRequest request{frame[0], frame[1], static_cast<uint16_t>(frame[2] << 8 | frame[3]),
                                  static_cast<uint16_t>(frame[4] << 8 | frame[5])};
        requests.push_back(request);
        // Summed as size_t, so a high start cannot wrap round. From start 1000 a quantity of 12
        // ends at 1024 and is served; 13 gets silence, not an exception reply.
        const size_t end = size_t(request.start) + 2u * request.quantity;
        if (request.slave != slave || end > memory.size())
            return;
        ByteArray reply{request.slave, request.function};
        if (request.function == 3) {
            // The byte count has one byte, enough for a quantity of up to 127.
            reply.push_back(static_cast<uint8_t>(2 * request.quantity));
            reply.insert(reply.end(), memory.begin() + request.start, memory.begin() + end);
        } else if (request.function == 16 && frame.size() == 9u + 2u * request.quantity) {
            // The data lie between seven header bytes and two CRC bytes, so a write of two
            // registers is 13 bytes long. The reply repeats only start and quantity.
            std::copy(frame.begin() + 7, frame.end() - 2, memory.begin() + request.start);
            reply.insert(reply.end(), frame.begin() + 2, frame.begin() + 6);
        } else {
            return;
        }
        const uint16_t crc = TCRC16::Compute(reply.data(), reply.size());
        // The CRC goes out low byte first, unlike the other 16-bit fields.
        reply.push_back(static_cast<uint8_t>(crc & 0xFF));
        reply.push_back(static_cast<uint8_t>(crc >> 8));
        pending.insert(pending.end(), reply.begin(), reply.end());
    }

    ByteArray pending;
};
