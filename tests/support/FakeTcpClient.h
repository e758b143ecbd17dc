#pragma once
#include <string>
#include <vector>

#include "TcpClient.h"

// A scripted stand-in for the TCP client: the test puts bytes "on the wire"
// (arrived), Connected() and CheckForDataOnSource() move them into the input buffer.
class FakeTcpClient : public ITcpClient {
public:
    bool connected = true;
    ByteArray arrived; // received by the socket, not yet buffered
    ByteArray inputBuffer;
    ByteArray arriveOnCheck; // turns up during the short wait of CheckForDataOnSource
    bool dropOnConnectedTest = false; // the next Connected() notices the peer has gone
    bool throwOnWrite = false;
    bool throwOnRead = false;
    std::vector<ByteArray> writes;
    std::vector<std::string> calls;

    void Connect(const std::string&, uint16_t, int) override
    {
        connected = true;
        if (onConnected)
            onConnected();
    }
    bool Connected() override
    {
        calls.push_back("Connected");
        if (dropOnConnectedTest && connected) {
            connected = false;
            // Fired from inside the call, as a careless client would: the engine must survive it.
            if (onDisconnected)
                onDisconnected();
        }
        if (connected)
            Pull();
        return connected;
    }
    void Disconnect() override
    {
        if (!connected)
            return;
        connected = false;
        if (onDisconnected)
            onDisconnected();
    }
    size_t InputBufferSize() const override { return inputBuffer.size(); }
    void ClearInputBuffer() override
    {
        calls.push_back("Clear");
        inputBuffer.clear();
    }
    void CheckForDataOnSource(int timeoutMs) override
    {
        calls.push_back("Check " + std::to_string(timeoutMs));
        arrived.insert(arrived.end(), arriveOnCheck.begin(), arriveOnCheck.end());
        arriveOnCheck.clear();
        Pull();
    }
    void Write(const ByteArray& message) override
    {
        calls.push_back("Write");
        if (throwOnWrite)
            throw ETcpError("Senden fehlgeschlagen.");
        writes.push_back(message);
    }
    void ReadBytes(ByteArray& out, size_t count) override
    {
        calls.push_back("Read " + std::to_string(count));
        if (throwOnRead || count > inputBuffer.size())
            throw ETcpError("Zu wenige Daten empfangen.");
        out.assign(inputBuffer.begin(), inputBuffer.begin() + static_cast<std::ptrdiff_t>(count));
        inputBuffer.erase(inputBuffer.begin(), inputBuffer.begin() + static_cast<std::ptrdiff_t>(count));
    }

private:
    void Pull()
    {
        inputBuffer.insert(inputBuffer.end(), arrived.begin(), arrived.end());
        arrived.clear();
    }
};
