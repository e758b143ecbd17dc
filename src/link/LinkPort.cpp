#include "LinkPort.h"

namespace {
constexpr int kCheckForDataMs = 1;
} // namespace

void TakeWaiting(ILinkPort& port, ByteArray& out)
{
    out.clear();
    uint32_t count = 0;
    if (!port.IsOpen() || !port.Waiting(count) || count == 0)
        return;
    if (!port.Read(out, count))
        out.clear();
}

bool TAdapterPort::Waiting(uint32_t& count)
{
    if (!adapter.IsOpen())
        return false;
    count = 0;
    return adapter.RxCount(count);
}

bool TAdapterPort::Read(ByteArray& out, uint32_t count)
{
    out.resize(count);
    return adapter.Read(out.data(), count);
}

bool TAdapterPort::Write(const ByteArray& bytes)
{
    return adapter.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Reading leaves the receive buffer empty; the purge flushes the line's send side as well.
void TAdapterPort::Drain(ByteArray& out)
{
    TakeWaiting(*this, out);
    adapter.Purge();
}

bool TTcpPort::Waiting(uint32_t& count)
{
    if (client == nullptr)
        return false;
    count = static_cast<uint32_t>(client->InputBufferSize());
    return true;
}

// A client that cannot deliver throws ETcpError, as it always did, for the caller to report.
bool TTcpPort::Read(ByteArray& out, uint32_t count)
{
    if (client == nullptr)
        return false;
    client->ReadBytes(out, count);
    return true;
}

bool TTcpPort::Write(const ByteArray& bytes)
{
    if (client == nullptr)
        return false;
    client->Write(bytes);
    return true;
}

void TTcpPort::Purge()
{
    if (client != nullptr)
        client->ClearInputBuffer();
}

// What arrives before the request is written cannot belong to it: a short look for bytes in
// transit, then the buffer is cleared.
void TTcpPort::Settle()
{
    if (client == nullptr)
        return;
    client->CheckForDataOnSource(kCheckForDataMs);
    client->ClearInputBuffer();
}
