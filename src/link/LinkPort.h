#pragma once
#include <cstdint>

#include "ByteArray.h"
#include "Ftdi.h"
#include "TcpClient.h"

// One link the transaction engine sends on and reads from: the adapter's RS485 line or a TCP
// connection. Each operation is the same few adapter or client calls the engine always made.
class ILinkPort {
public:
    virtual ~ILinkPort() = default;
    // True while bytes can travel; asking a TCP port also pulls what has arrived into its buffer.
    virtual bool IsOpen() = 0;
    // The bytes waiting to be read (ask IsOpen first); false, count untouched, on a closed adapter.
    virtual bool Waiting(uint32_t& count) = 0;
    // Moves `count` waiting bytes into `out`, replacing its content; false when they cannot be read.
    virtual bool Read(ByteArray& out, uint32_t count) = 0;
    virtual bool Write(const ByteArray& bytes) = 0;
    // Throws away what waits to be read.
    virtual void Purge() = 0;
    // Right before a tick-paced request on an open port: throws away what is still on its way.
    virtual void Settle() = 0;
    // Moves all that waits into `out` (empty when nothing does) and leaves nothing behind.
    virtual void Drain(ByteArray& out) = 0;
};

// Reads all that waits into `out`; empty when nothing does, the port is closed or the read fails.
void TakeWaiting(ILinkPort& port, ByteArray& out);

// The USB-RS485 adapter as a port.
class TAdapterPort final : public ILinkPort {
public:
    explicit TAdapterPort(TFtdi& adapter)
        : adapter(adapter)
    { }
    bool IsOpen() override { return adapter.IsOpen(); }
    bool Waiting(uint32_t& count) override;
    bool Read(ByteArray& out, uint32_t count) override;
    bool Write(const ByteArray& bytes) override;
    void Purge() override { adapter.Purge(); }
    // Nothing: the adapter is purged before every tick-paced request, whichever link carries it.
    void Settle() override { }
    void Drain(ByteArray& out) override;

private:
    TFtdi& adapter;
};

// The attached TCP client as a port; closed while none is attached.
class TTcpPort final : public ILinkPort {
public:
    void Attach(ITcpClient* attached) { client = attached; }
    bool Attached() const { return client != nullptr; }
    ITcpClient* Client() const { return client; }
    bool IsOpen() override { return client != nullptr && client->Connected(); }
    bool Waiting(uint32_t& count) override;
    bool Read(ByteArray& out, uint32_t count) override;
    bool Write(const ByteArray& bytes) override;
    void Purge() override;
    void Settle() override;
    void Drain(ByteArray& out) override { TakeWaiting(*this, out); }

private:
    ITcpClient* client = nullptr;
};
