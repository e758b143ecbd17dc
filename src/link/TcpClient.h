#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "ByteArray.h"

// Raised by a TCP client that cannot connect, write or read; the message is
// meant for the technician's error box.
class ETcpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the Modbus TCP link needs of a TCP client. Nothing here waits for the
// network except Connect (bounded by its time-out) and CheckForDataOnSource (1 ms).
class ITcpClient {
public:
    virtual ~ITcpClient() = default;

    // Opens the connection within timeoutMs or throws ETcpError (also when already connected).
    // Fires onConnected on success.
    virtual void Connect(const std::string& host, uint16_t port, int timeoutMs) = 0;
    // True while the connection is open; also moves bytes that have arrived into the input buffer.
    virtual bool Connected() = 0;
    // Closes the connection and fires onDisconnected (only if it was connected).
    virtual void Disconnect() = 0;

    virtual size_t InputBufferSize() const = 0;
    virtual void ClearInputBuffer() = 0;
    // Waits at most timeoutMs for data and buffers what arrives.
    virtual void CheckForDataOnSource(int timeoutMs) = 0;
    // Writes the whole message or throws ETcpError.
    virtual void Write(const ByteArray& message) = 0;
    // Moves exactly count buffered bytes into out (replacing its content) or throws ETcpError.
    virtual void ReadBytes(ByteArray& out, size_t count) = 0;

    // Notifications; a peer that closes or breaks the connection fires onDisconnected too.
    std::function<void()> onConnected;
    std::function<void()> onDisconnected;
};
