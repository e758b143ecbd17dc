#pragma once
#include <cstdint>

// The calls of the USB-RS485 adapter's driver that TFtdi uses, shaped like the
// vendor's D2XX functions. Every call returns a status; 0 means success.
// The real driver sits on Qt SerialPort (src/platform); tests use scripted fakes.
class IFtdiDriver {
public:
    using Status = uint32_t;
    using Handle = uintptr_t; // 0 never names an open adapter

    static constexpr Status kOk = 0;
    static constexpr uint32_t kNodeSize = 100; // bytes per device information node
    static constexpr uint32_t kNodeSerialOffset = 16; // serial number field inside a node
    static constexpr uint32_t kNodeSerialLength = 16;
    static constexpr uint32_t kNodeDescriptionOffset = 32; // description field, zero-terminated
    static constexpr uint32_t kNodeDescriptionLength = 64;
    static constexpr uint32_t kOpenBySerialNumber = 1;
    static constexpr uint32_t kPurgeRxTx = 3;

    virtual ~IFtdiDriver() = default;

    virtual Status CreateDeviceInfoList(uint32_t& count) = 0;
    // nodes points to count x kNodeSize bytes; count is updated to the nodes filled.
    virtual Status GetDeviceInfoList(uint8_t* nodes, uint32_t& count) = 0;
    virtual Status OpenEx(const char* serial, uint32_t flags, Handle& handle) = 0;
    virtual Status Close(Handle handle) = 0;
    virtual Status Purge(Handle handle, uint32_t mask) = 0;
    virtual Status SetBaudRate(Handle handle, uint32_t baudRate) = 0;
    virtual Status SetDataCharacteristics(Handle handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity) = 0;
    virtual Status SetFlowControl(Handle handle, uint16_t flowControl, uint8_t xon, uint8_t xoff) = 0;
    // Must not block: reports the bytes already received.
    virtual Status GetQueueStatus(Handle handle, uint32_t& count) = 0;
    virtual Status Read(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& read) = 0;
    virtual Status Write(Handle handle, const uint8_t* buffer, uint32_t n, uint32_t& written) = 0;
};
