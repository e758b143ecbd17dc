#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "FakeFtdiDriver.h"
#include "Frames.h"
#include "LinkFraming.h"
#include "LinkPort.h"
#include "Log.h"

namespace {
const ModbusRequest kRead{kReadHoldingRegisters, 0x02, 0x0001, 12, nullptr};

struct ClosedPorts {
    TLog log{[](const std::string&) {}};
    FakeFtdiDriver driver;
    TFtdi adapter{log, driver};
    TAdapterPort adapterPort{adapter};
    TTcpPort tcpPort; // no client attached
};
} // namespace

// The engine's tick pacing keeps its own count when the port cannot tell one: a closed port
// answers false and leaves the count alone, takes nothing and writes nothing.
TEST(LinkPortTest, AClosedPortLeavesTheCountAloneAndTakesNothing)
{
    ClosedPorts ports;
    for (ILinkPort* port : {static_cast<ILinkPort*>(&ports.adapterPort), static_cast<ILinkPort*>(&ports.tcpPort)}) {
        SCOPED_TRACE(port == &ports.tcpPort ? "tcp" : "adapter");
        EXPECT_FALSE(port->IsOpen());
        uint32_t count = 77;
        EXPECT_FALSE(port->Waiting(count));
        EXPECT_EQ(count, 77u);
        ByteArray out{1, 2};
        TakeWaiting(*port, out);
        EXPECT_TRUE(out.empty());
        out = {1, 2};
        port->Drain(out);
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(port->Write(kReadRequest));
        port->Purge();
        port->Settle();
    }
    EXPECT_TRUE(ports.driver.calls.empty());
}

// A Modbus TCP request takes the next transaction id; a frame too short to wrap spends none.
TEST(LinkFramingTest, OnlyAWrappedRequestSpendsATransactionId)
{
    const TModbus modbus;
    uint16_t transaction = 0xFFFF;
    ByteArray message;
    EXPECT_EQ(TLinkFraming::Mbap().Wrap(modbus, ByteArray{0x02, 0x03}, transaction, message), nullptr);
    EXPECT_EQ(transaction, 0xFFFF);
    const ByteArray* wire = TLinkFraming::Mbap().Wrap(modbus, kReadRequest, transaction, message);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(transaction, 0);
    EXPECT_EQ(*wire, Mbap(0, WithoutCrc(kReadRequest)));
    wire = TLinkFraming::Rtu().Wrap(modbus, kReadRequest, transaction, message);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(transaction, 0);
    EXPECT_EQ(*wire, kReadRequest);
}

// What comes before the answer is told as dropped and leaves the buffer; what follows it stays
// for the next search.
TEST(LinkFramingTest, FindAnswerDropsWhatPrecedesTheAnswerAndKeepsWhatFollows)
{
    const ByteArray rtuNoise{0x00, 0x02, 0x99};
    const ByteArray late = Mbap(6, WithoutCrc(kWriteResponse));
    const ByteArray tail{0x02, 0x03};
    struct Case {
        const char* name;
        TLinkFraming framing;
        ByteArray arrived;
        ByteArray dropped;
        ByteArray message;
    } cases[] = {
        {"rtu", TLinkFraming::Rtu(), Join({rtuNoise, kReadResponse, tail}), rtuNoise, kReadResponse},
        {"mbap", TLinkFraming::Mbap(), Join({late, Mbap(7, WithoutCrc(kReadResponse)), tail}), late,
            Mbap(7, WithoutCrc(kReadResponse))},
    };
    const TModbus modbus;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray dropped;
        const DroppedBytes onDropped
            = [&dropped](const uint8_t* bytes, size_t count) { dropped.insert(dropped.end(), bytes, bytes + count); };
        ByteArray buffer = c.arrived;
        ByteArray message;
        ByteArray frame;
        ASSERT_TRUE(c.framing.FindAnswer(modbus, kRead, 7, buffer, message, frame, onDropped));
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(frame, kReadResponse);
        EXPECT_EQ(buffer, tail);
    }
}
