/*
 * Stands in for an FTDI adapter without hardware. A write discards whatever is still unread and
 * puts the canned answer in the receive buffer, GetQueueStatus reports how much is there and Read
 * takes it from the front, so a reply never has to be waited for. Set the answer before the first
 * write.
 */
#pragma once
#include <algorithm>

#include "ByteArray.h"
#include "FtdiDriver.h"

// An adapter whose controller answers every request at once with `answer`.
class TAnsweringDriver : public IFtdiDriver {
public:
    ByteArray answer;
    ByteArray rx;

    Status CreateDeviceInfoList(uint32_t& count) override
    {
        count = 0;
        return kOk;
    }
    Status GetDeviceInfoList(uint8_t*, uint32_t& count) override
    {
        count = 0;
        return kOk;
    }
    Status OpenEx(const char*, uint32_t, Handle& handle) override
    {
        handle = 1;
        return kOk;
    }
    Status Close(Handle) override { return kOk; }
    Status Purge(Handle, uint32_t) override
    {
        rx.clear();
        return kOk;
    }
    Status SetBaudRate(Handle, uint32_t) override { return kOk; }
    Status SetDataCharacteristics(Handle, uint8_t, uint8_t, uint8_t) override { return kOk; }
    Status SetFlowControl(Handle, uint16_t, uint8_t, uint8_t) override { return kOk; }
    Status GetQueueStatus(Handle, uint32_t& count) override
    {
        count = static_cast<uint32_t>(rx.size());
        return kOk;
    }
    Status Read(Handle, uint8_t* buffer, uint32_t n, uint32_t& read) override
    {
        // A read gets at most what is buffered: asked for 100 bytes with 91 held, it returns 91
        // and leaves the buffer empty.
        read = std::min<uint32_t>(n, static_cast<uint32_t>(rx.size()));
        std::copy(rx.begin(), rx.begin() + read, buffer);
        rx.erase(rx.begin(), rx.begin() + read);
        return kOk;
    }
    Status Write(Handle, const uint8_t*, uint32_t n, uint32_t& written) override
    {
        written = n;
        rx = answer;
        return kOk;
    }
};
