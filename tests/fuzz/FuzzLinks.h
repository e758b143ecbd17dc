/*
 * Both fakes hold incoming bytes in a public deque and hand them out through the interface they
 * implement. In the driver that deque is the receive queue itself, counted and drained directly.
 * In the client, bytes pass through a second stage and become readable only after a Connected()
 * call. Written data is discarded on both sides.
 */
#pragma once
// Fuzz-driven stand-ins for the adapter driver and the TCP client: bytes arrive in
// chunks taken from the fuzzer's input, one chunk per tick.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "FtdiDriver.h"
#include "TcpClient.h"

// Splits the input into per-tick chunks: a length byte, then that many bytes.
class ChunkSource {
public:
    ChunkSource(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool Empty() const { return pos >= size; }
    template <typename Sink> void Next(Sink&& sink)
    {
        if (Empty())
            return;
        // The remainder keeps a chunk at 0 to 39 bytes; a length byte of 0 or 40 uses itself up
        // and delivers nothing, which gives a silent tick.
        const size_t want = data[pos++] % 40;
        const size_t n = std::min(want, size - pos);
        for (size_t i = 0; i < n; ++i)
            sink(data[pos + i]);
        pos += n;
    }
    uint8_t Byte() { return Empty() ? 0 : data[pos++]; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

class FuzzDriver : public IFtdiDriver {
public:
    std::deque<uint8_t> rx;
    uint8_t failMask = 0; // bit k makes driver call k fail

    Status CreateDeviceInfoList(uint32_t& count) override { count = 0; return kOk; }
    Status GetDeviceInfoList(uint8_t*, uint32_t& count) override { count = 0; return kOk; }
    Status OpenEx(const char*, uint32_t, Handle& handle) override { handle = 1; return kOk; }
    Status Close(Handle) override { return kOk; }
    // A failing purge leaves the queued bytes in place, so stale input can still be read
    // afterwards.
    Status Purge(Handle, uint32_t) override { return Fails(0) ? 1 : (rx.clear(), kOk); }
    Status SetBaudRate(Handle, uint32_t) override { return kOk; }
    Status SetDataCharacteristics(Handle, uint8_t, uint8_t, uint8_t) override { return kOk; }
    Status SetFlowControl(Handle, uint16_t, uint8_t, uint8_t) override { return kOk; }
    Status GetQueueStatus(Handle, uint32_t& count) override
    {
        if (Fails(1))
            return 1;
        count = static_cast<uint32_t>(rx.size());
        return kOk;
    }
    Status Read(Handle, uint8_t* buffer, uint32_t n, uint32_t& read) override
    {
        if (Fails(2))
            return 1;
        // Asking for 8 with 5 queued returns 5 and still reports kOk, so callers must check the
        // count.
        read = std::min<uint32_t>(n, static_cast<uint32_t>(rx.size()));
        for (uint32_t i = 0; i < read; ++i) {
            buffer[i] = rx.front();
            rx.pop_front();
        }
        return kOk;
    }
    Status Write(Handle, const uint8_t*, uint32_t n, uint32_t& written) override
    {
        // The full count is reported even when the call fails; only the status tells the two
        // apart.
        written = n;
        return Fails(3) ? 1 : kOk;
    }

private:
    // A failMask of 5 (bits 0 and 2) fails every Purge and Read while the mask stands.
    bool Fails(int call) const { return failMask & (1u << call); }
};

class FuzzTcpClient : public ITcpClient {
public:
    std::deque<uint8_t> arriving; // bytes on the wire, not yet buffered
    ByteArray buffer;
    bool connected = true;

    void Connect(const std::string&, uint16_t, int) override { connected = true; }
    bool Connected() override
    {
        // Polling the connection is what moves bytes into the buffer, even when the result is
        // false.
        buffer.insert(buffer.end(), arriving.begin(), arriving.end());
        arriving.clear();
        return connected;
    }
    void Disconnect() override { connected = false; }
    size_t InputBufferSize() const override { return buffer.size(); }
    void ClearInputBuffer() override { buffer.clear(); }
    void CheckForDataOnSource(int) override {}
    void Write(const ByteArray&) override {}
    void ReadBytes(ByteArray& out, size_t count) override
    {
        // Thrown before anything is consumed, so a short read leaves the buffer intact.
        if (count > buffer.size())
            throw ETcpError("short read");
        out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    }
};
