#include "Gateway.h"

#include <gtest/gtest.h>

#include "BusFixture.h"
#include "ModbusPdu.h"
#include "Register.h"

namespace {

struct Answered {
    TGateway::ConnectionId connection;
    uint16_t transaction;
    uint8_t unit;
    ByteArray pdu;
};

ByteArray ReadPdu(uint16_t start = 1, uint16_t quantity = 1)
{
    return {kReadHoldingRegisters, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start),
        static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity)};
}

ByteArray WritePdu(uint16_t address, uint16_t value)
{
    return {kWriteSingleRegister, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// The gateway over the scripted bus; every answer any client gets lands in `answers`.
struct GatewayFixture {
    BusFixture bus;
    std::vector<std::string> auditLines;
    TAudit audit{[this](const std::string& line) { auditLines.push_back(line); }, [] { return int64_t{0}; }};
    GatewayLimits limits;
    std::unique_ptr<TGateway> gateway;
    std::vector<Answered> answers;

    explicit GatewayFixture(GatewayLimits given = {})
        : limits(given)
        , gateway(std::make_unique<TGateway>(bus.engine, audit, limits))
    { }

    TGateway::ConnectionId Connect(ServeRole role = ServeRole::Service, ServePriority priority = ServePriority::Normal)
    {
        auto id = std::make_shared<TGateway::ConnectionId>(0);
        *id = gateway->Open("client", ClientGrant{role, priority},
            [this, id](uint16_t transaction, uint8_t unit, const ByteArray& pdu) {
                answers.push_back({*id, transaction, unit, pdu});
            });
        return *id;
    }
    void Submit(TGateway::ConnectionId id, uint16_t transaction, uint8_t unit, const ByteArray& pdu)
    {
        gateway->Submit(id, MbapRequest{transaction, unit, pdu});
    }
    // The unit of the last request on the bus answers it with `pdu`.
    void AnswerLast(const ByteArray& pdu)
    {
        ASSERT_FALSE(bus.client.writes.empty());
        ByteArray frame{bus.client.writes.back()[kSlaveAt]};
        frame.insert(frame.end(), pdu.begin(), pdu.end());
        bus.Answer(WithCrc(frame));
        bus.now += 1000;
        gateway->Poll();
    }
    // Lets the transaction on the bus run out its wait.
    void Silence()
    {
        bus.now = std::max(bus.now, bus.engine.WakeAtUs());
        gateway->Poll();
    }
    std::vector<uint8_t> UnitsOnBus() const
    {
        std::vector<uint8_t> units;
        for (const ByteArray& frame : bus.client.writes)
            units.push_back(frame[kSlaveAt]);
        return units;
    }
};

const ByteArray kOneRegister{kReadHoldingRegisters, 0x02, 0x12, 0x34};

TEST(GatewayTest, RequestsOfAConnectionAreAnsweredInTheirOrder)
{
    GatewayFixture f;
    const auto client = f.Connect(ServeRole::Read);
    f.Submit(client, 1, 3, ReadPdu());
    f.Submit(client, 2, 3, WritePdu(0x23, 1)); // refused at once, but answered after the first
    f.Submit(client, 3, 4, ReadPdu());
    ASSERT_EQ(f.bus.client.writes.size(), 1u);
    EXPECT_TRUE(f.answers.empty());
    f.AnswerLast(kOneRegister);
    ASSERT_EQ(f.answers.size(), 2u);
    EXPECT_EQ(f.answers[0].transaction, 1);
    EXPECT_EQ(f.answers[0].pdu, kOneRegister);
    EXPECT_EQ(f.answers[1].transaction, 2);
    EXPECT_EQ(f.answers[1].pdu, (ByteArray{0x86, kIllegalFunction}));
    f.AnswerLast(kOneRegister);
    ASSERT_EQ(f.answers.size(), 3u);
    EXPECT_EQ(f.answers[2].unit, 4);
    EXPECT_EQ(f.UnitsOnBus(), (std::vector<uint8_t>{3, 4})) << "the refused write never reached the bus";
}

TEST(GatewayTest, ConnectionsTakeTurnsAndHighPriorityGoesFirst)
{
    GatewayFixture f;
    const auto a = f.Connect();
    const auto b = f.Connect();
    const auto manager = f.Connect(ServeRole::Operate, ServePriority::High);
    f.Submit(a, 1, 10, ReadPdu());
    f.Submit(a, 2, 11, ReadPdu());
    f.Submit(a, 3, 12, ReadPdu());
    f.Submit(b, 1, 20, ReadPdu());
    f.Submit(b, 2, 21, ReadPdu());
    f.Submit(manager, 1, 30, ReadPdu());
    for (int k = 0; k < 6; ++k)
        f.AnswerLast(kOneRegister);
    EXPECT_EQ(f.UnitsOnBus(), (std::vector<uint8_t>{10, 30, 20, 11, 21, 12}));
    EXPECT_EQ(f.answers.size(), 6u);
}

TEST(GatewayTest, AFullQueueAnswersBusyAtOnce)
{
    GatewayFixture f(GatewayLimits{2, 0, false, 1000});
    const auto client = f.Connect();
    f.Submit(client, 1, 3, ReadPdu());
    f.Submit(client, 2, 3, ReadPdu());
    f.Submit(client, 3, 3, WritePdu(0x23, 1));
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0].transaction, 3);
    EXPECT_EQ(f.answers[0].pdu, (ByteArray{0x86, kServerDeviceBusy}));
    EXPECT_EQ(f.gateway->Queued(client), 2u);
    ASSERT_EQ(f.auditLines.size(), 1u);
    EXPECT_TRUE(f.auditLines[0].ends_with("\texception 06"));
}

TEST(GatewayTest, AClientGoneWithARequestOnTheBusLosesItsAnswerAndTheOthersGoOn)
{
    GatewayFixture f;
    const auto leaving = f.Connect();
    const auto staying = f.Connect();
    f.Submit(leaving, 1, 3, WritePdu(0x23, 7));
    f.Submit(leaving, 2, 3, ReadPdu());
    f.Submit(staying, 1, 4, ReadPdu());
    f.gateway->Close(leaving);
    f.AnswerLast(WritePdu(0x23, 7));
    f.AnswerLast(kOneRegister);
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0].connection, staying);
    EXPECT_EQ(f.UnitsOnBus(), (std::vector<uint8_t>{3, 4}));
    ASSERT_EQ(f.auditLines.size(), 1u);
    EXPECT_TRUE(f.auditLines[0].ends_with("\tclient gone")) << f.auditLines[0];
}

TEST(GatewayTest, ASilentUnitIsAnsweredGatewayTargetFailedAndOnlyReadsAreRetried)
{
    GatewayFixture f(GatewayLimits{16, 2, false, 1000});
    const auto client = f.Connect();
    f.Submit(client, 1, 9, ReadPdu());
    f.Silence();
    f.Silence();
    f.Silence();
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0].pdu, (ByteArray{0x83, kGatewayTargetFailed}));
    EXPECT_EQ(f.bus.client.writes.size(), 3u) << "the read and its two retries";
    f.Submit(client, 2, 9, WritePdu(0x23, 1));
    f.Silence();
    ASSERT_EQ(f.answers.size(), 2u);
    EXPECT_EQ(f.answers[1].pdu, (ByteArray{0x86, kGatewayTargetFailed}));
    EXPECT_EQ(f.bus.client.writes.size(), 4u) << "a write goes once";
    ASSERT_EQ(f.auditLines.size(), 1u);
    EXPECT_TRUE(f.auditLines[0].ends_with("\ttimeout"));
}

TEST(GatewayTest, AUnitAnsweringGarbageGetsGatewayTargetFailedAndTheBusGoesOn)
{
    GatewayFixture f;
    const auto client = f.Connect();
    f.Submit(client, 1, 3, ReadPdu());
    f.Submit(client, 2, 4, ReadPdu());
    f.bus.Answer({0x03, 0x03, 0x02, 0x00, 0x01, 0x00, 0x00}); // bad CRC
    f.bus.now += 1000;
    f.gateway->Poll();
    f.AnswerLast(kOneRegister);
    ASSERT_EQ(f.answers.size(), 2u);
    EXPECT_EQ(f.answers[0].pdu, (ByteArray{0x83, kGatewayTargetFailed}));
    EXPECT_EQ(f.answers[1].pdu, kOneRegister);
}

TEST(GatewayTest, WhatTheGatewayJudgesItselfNeverReachesTheBus)
{
    GatewayFixture f;
    const auto client = f.Connect(ServeRole::Operate);
    const uint16_t command = TRegister::AddressOf(45);
    const struct {
        const char* what;
        uint8_t unit;
        ByteArray pdu;
        std::optional<ByteArray> answer; // none: silence
    } cases[] = {
        {"command row for operate", 3, WritePdu(command, 1), ByteArray{0x86, kIllegalFunction}},
        {"unit beyond 247", 250, ReadPdu(), ByteArray{0x83, kGatewayPathUnavailable}},
        {"request shorter than its function", 3, {kReadHoldingRegisters, 0x00, 0x01},
            ByteArray{0x83, kIllegalDataValue}},
        {"another function", 3, {0x08, 0x00, 0x00, 0x12, 0x34}, std::nullopt},
        {"broadcast when not allowed", kBroadcastAddress, WritePdu(0x23, 1), std::nullopt},
    };
    for (const auto& c : cases) {
        f.answers.clear();
        f.Submit(client, 5, c.unit, c.pdu);
        f.gateway->Poll();
        ASSERT_EQ(f.answers.size(), c.answer ? 1u : 0u) << c.what;
        if (c.answer) {
            EXPECT_EQ(f.answers[0].pdu, *c.answer) << c.what;
        }
    }
    EXPECT_TRUE(f.bus.client.writes.empty());
    EXPECT_NE(f.auditLines.at(0).find("refused: command rows"), std::string::npos) << f.auditLines[0];
}

TEST(GatewayTest, AnAllowedBroadcastGoesOnTheBusUnanswered)
{
    GatewayFixture f(GatewayLimits{16, 0, true, 1000});
    const auto client = f.Connect();
    f.Submit(client, 1, kBroadcastAddress, WritePdu(0x23, 1));
    f.Submit(client, 2, 3, ReadPdu());
    ASSERT_EQ(f.bus.client.writes.size(), 1u);
    f.Silence();
    EXPECT_EQ(f.UnitsOnBus(), (std::vector<uint8_t>{0, 3}));
    f.AnswerLast(kOneRegister);
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0].transaction, 2);
}

TEST(GatewayTest, WhileTheLinkIsDownEveryRequestIsAnsweredPathUnavailable)
{
    GatewayFixture f;
    bool told = false;
    f.gateway->onLinkDown = [&] { told = true; };
    const auto client = f.Connect();
    f.Submit(client, 1, 3, ReadPdu());
    f.Submit(client, 2, 3, ReadPdu());
    f.bus.client.throwOnRead = true;
    f.bus.Answer({0x03});
    f.gateway->Poll();
    EXPECT_TRUE(told);
    ASSERT_EQ(f.answers.size(), 2u);
    EXPECT_EQ(f.answers[0].pdu, (ByteArray{0x83, kGatewayTargetFailed})) << "the one on the bus";
    EXPECT_EQ(f.answers[1].pdu, (ByteArray{0x83, kGatewayPathUnavailable}));
    f.Submit(client, 3, 3, ReadPdu());
    ASSERT_EQ(f.answers.size(), 3u);
    EXPECT_EQ(f.answers[2].pdu, (ByteArray{0x83, kGatewayPathUnavailable}));
    f.bus.client.throwOnRead = false;
    f.gateway->SetLinkUp(true);
    const size_t sent = f.bus.client.writes.size();
    f.Submit(client, 4, 3, ReadPdu());
    EXPECT_EQ(f.bus.client.writes.size(), sent + 1);
}

TEST(GatewayTest, AnswersTeachTheUnitItsWait)
{
    GatewayFixture f;
    const auto client = f.Connect();
    EXPECT_EQ(f.gateway->Waits().WaitUs(3, kReadHoldingRegisters), TUnitWaits::kUnheardWaitUs);
    f.Submit(client, 1, 3, ReadPdu());
    f.AnswerLast(kOneRegister);
    EXPECT_EQ(f.gateway->Waits().WaitUs(3, kReadHoldingRegisters), TUnitWaits::kLeastWaitUs);

    f.Submit(client, 2, 4, ReadPdu());
    f.Silence(); // unit 4 answers 20 ms after the wait of a unit never heard
    f.bus.now += 20000;
    f.bus.Answer(WithCrc({0x04, kReadHoldingRegisters, 0x02, 0x12, 0x34}));
    f.gateway->Poll();
    EXPECT_EQ(f.gateway->Waits().WaitUs(4, kReadHoldingRegisters), 4 * (TUnitWaits::kUnheardWaitUs + 20000) + 20000)
        << "four times its late answer's time, plus the margin";
}

} // namespace
