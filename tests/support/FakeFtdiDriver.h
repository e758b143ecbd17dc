/*
 * Each driver call first notes itself in `calls`, so a test can check the order of calls as well
 * as their arguments. The result then comes from that call's entry in `status`, which stays in
 * force for later calls until the test changes it. Calls that hand something back return early on
 * a scripted failure and leave their output arguments untouched. The line settings and the purge
 * mask are recorded even when the call is scripted to fail. Reads drain `rx` from the front, while
 * writes collect in `writes` and never feed `rx`.
 */
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ByteArray.h"
#include "FtdiDriver.h"

// A scripted stand-in for the adapter's driver: any call can be made to fail,
// received bytes are queued by the test, written frames are recorded.
class FakeFtdiDriver : public IFtdiDriver {
public:
    // The values index `status` and CallCount sizes it, so CallCount must stay last. The
    // enumerators share the class scope with the methods, so none may be named exactly like one,
    // hence CloseCall beside Close.
    enum Call {
        CreateList,
        GetList,
        Open,
        CloseCall,
        PurgeCall,
        Baud,
        Data,
        Flow,
        Queue,
        ReadCall,
        WriteCall,
        CallCount
    };
    static constexpr Handle kHandle = 0x42;
    static constexpr Status kFailure = 4; // an I/O error

    std::array<Status, CallCount> status{}; // kOk unless a test scripts a failure
    std::vector<std::array<uint8_t, kNodeSize>> nodes;
    // With two nodes and a value of 5 here, two are copied at most but the caller is told 5.
    std::optional<uint32_t> reportedNodes; // count GetDeviceInfoList claims to have filled
    std::set<std::string> serials{"FT1234"}; // what OpenEx accepts
    ByteArray rx; // bytes waiting in the receive queue
    std::optional<uint32_t> readDelivers; // a short read
    std::optional<uint32_t> writeAccepts; // a short write
    std::vector<ByteArray> writes;
    std::vector<Call> calls;
    std::string openedWith;
    uint32_t openFlags = 0;
    uint32_t baudRate = 0;
    uint8_t wordLength = 0, stopBits = 0, parity = 0;
    // Starts at a nonzero value, as do xon and xoff, so that a 0 set by the caller differs from no
    // call at all.
    uint16_t flowControl = 0xFFFF;
    uint8_t xon = 0xFF, xoff = 0xFF;
    uint32_t purgeMask = 0;
    // Back at 0 when each successful open was closed; negative after one close too many.
    int openHandles = 0;

    void AddNode(const std::string& serialField)
    {
        std::array<uint8_t, kNodeSize> node{};
        // Bytes outside the serial field stay nonzero, so reading at a wrong offset shows.
        node.fill(0xCC);
        // Short serials are padded with zeros; one that fills the field is cut there and has no
        // terminating zero.
        for (size_t i = 0; i < kNodeSerialLength; ++i)
            node[kNodeSerialOffset + i] = i < serialField.size() ? static_cast<uint8_t>(serialField[i]) : 0;
        nodes.push_back(node);
    }
    int Count(Call call) const
    {
        int n = 0;
        for (Call c : calls)
            n += c == call;
        return n;
    }

    Status CreateDeviceInfoList(uint32_t& count) override
    {
        calls.push_back(CreateList);
        if (status[CreateList] != kOk)
            return status[CreateList];
        count = static_cast<uint32_t>(nodes.size());
        return kOk;
    }
    Status GetDeviceInfoList(uint8_t* block, uint32_t& count) override
    {
        calls.push_back(GetList);
        if (status[GetList] != kOk)
            return status[GetList];
        // The incoming count is the caller's room in nodes and limits the copy.
        const size_t n = std::min<size_t>(count, nodes.size());
        for (size_t i = 0; i < n; ++i)
            std::copy(nodes[i].begin(), nodes[i].end(), block + i * kNodeSize);
        count = reportedNodes.value_or(static_cast<uint32_t>(n));
        return kOk;
    }
    Status OpenEx(const char* serial, uint32_t flags, Handle& handle) override
    {
        calls.push_back(Open);
        openedWith = serial;
        openFlags = flags;
        // A scripted failure takes precedence over an unknown serial, which gives 2.
        if (status[Open] != kOk || serials.count(serial) == 0)
            return status[Open] != kOk ? status[Open] : 2;
        handle = kHandle;
        ++openHandles;
        return kOk;
    }
    Status Close(Handle handle) override
    {
        calls.push_back(CloseCall);
        // The handle counts as closed even when the close is scripted to fail.
        if (handle == kHandle)
            --openHandles;
        return status[CloseCall];
    }
    Status Purge(Handle, uint32_t mask) override
    {
        calls.push_back(PurgeCall);
        purgeMask = mask;
        // Any mask empties the queue, so bytes queued before a successful purge are lost; a failed
        // one keeps them.
        if (status[PurgeCall] == kOk)
            rx.clear();
        return status[PurgeCall];
    }
    Status SetBaudRate(Handle, uint32_t rate) override
    {
        calls.push_back(Baud);
        baudRate = rate;
        return status[Baud];
    }
    Status SetDataCharacteristics(Handle, uint8_t bits, uint8_t stop, uint8_t par) override
    {
        calls.push_back(Data);
        wordLength = bits;
        stopBits = stop;
        parity = par;
        return status[Data];
    }
    Status SetFlowControl(Handle, uint16_t flow, uint8_t on, uint8_t off) override
    {
        calls.push_back(Flow);
        flowControl = flow;
        xon = on;
        xoff = off;
        return status[Flow];
    }
    Status GetQueueStatus(Handle, uint32_t& count) override
    {
        calls.push_back(Queue);
        if (status[Queue] != kOk)
            return status[Queue];
        count = static_cast<uint32_t>(rx.size());
        return kOk;
    }
    Status Read(Handle, uint8_t* buffer, uint32_t n, uint32_t& read) override
    {
        calls.push_back(ReadCall);
        if (status[ReadCall] != kOk)
            return status[ReadCall];
        // With 8 bytes waiting, 8 requested and readDelivers at 3, this gives 3 and leaves 5 for
        // the next read.
        read = std::min<uint32_t>(readDelivers.value_or(n), static_cast<uint32_t>(rx.size()));
        std::copy(rx.begin(), rx.begin() + read, buffer);
        rx.erase(rx.begin(), rx.begin() + read);
        return kOk;
    }
    Status Write(Handle, const uint8_t* buffer, uint32_t n, uint32_t& written) override
    {
        calls.push_back(WriteCall);
        if (status[WriteCall] != kOk)
            return status[WriteCall];
        // A short write still returns kOk, and only the accepted bytes are recorded.
        written = writeAccepts.value_or(n);
        writes.emplace_back(buffer, buffer + written);
        return kOk;
    }
};
