#include "AccessPolicy.h"

#include <gtest/gtest.h>

#include "IpNetwork.h"
#include "ModbusPdu.h"
#include "Register.h"

namespace {

IpNetwork Ip(const std::string& text)
{
    IpNetwork network;
    EXPECT_TRUE(ParseIpNetwork(text, network)) << text;
    return network;
}

ClientRule Rule(const std::string& network, ServeRole role, ServePriority priority = ServePriority::Normal)
{
    return ClientRule{network, Ip(network), role, priority};
}

TEST(AccessPolicyTest, TheLongestListedNetworkDecidesAndLoopbackIsServiceUnlessListed)
{
    const TAccessPolicy policy(
        {Rule("192.168.1.0/24", ServeRole::Read), Rule("192.168.1.20", ServeRole::Operate, ServePriority::High),
            Rule("127.0.0.2", ServeRole::Read), Rule("fd00::/8", ServeRole::Operate)});
    const struct {
        const char* address;
        std::optional<ServeRole> role;
        ServePriority priority;
    } cases[] = {
        {"192.168.1.20", ServeRole::Operate, ServePriority::High},
        {"192.168.1.21", ServeRole::Read, ServePriority::Normal},
        {"192.168.2.1", std::nullopt, ServePriority::Normal},
        {"127.0.0.1", ServeRole::Service, ServePriority::Normal},
        {"::1", ServeRole::Service, ServePriority::Normal},
        {"127.0.0.2", ServeRole::Read, ServePriority::Normal},
        {"fd12::5", ServeRole::Operate, ServePriority::Normal},
        {"10.0.0.1", std::nullopt, ServePriority::Normal},
    };
    for (const auto& c : cases) {
        const std::optional<ClientGrant> grant = policy.Admit(Ip(c.address));
        ASSERT_EQ(grant.has_value(), c.role.has_value()) << c.address;
        if (grant) {
            EXPECT_EQ(grant->role, *c.role) << c.address;
            EXPECT_EQ(grant->priority, c.priority) << c.address;
        }
    }
}

ByteArray WriteRegister(uint16_t address)
{
    return {kWriteSingleRegister, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0x00, 0x01};
}

ByteArray WriteRegisters(uint16_t address, uint16_t quantity)
{
    ByteArray pdu{kWriteMultipleRegisters, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
        static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity), static_cast<uint8_t>(2 * quantity)};
    pdu.resize(pdu.size() + 2 * quantity);
    return pdu;
}

TEST(AccessPolicyTest, EachRolePermitsItsFunctionsAndOnlyServiceTheCommandRows)
{
    const uint16_t command = TRegister::AddressOf(45);
    const uint16_t setting = TRegister::AddressOf(35);
    const uint16_t block = TRegister::AddressOf(kFirmwareBlockRow);
    const uint16_t beforeCommands = TRegister::AddressOf(40); // one register; row 41 follows
    const ByteArray read{kReadHoldingRegisters, 0x00, 0x01, 0x00, 0x0C};
    const ByteArray identify{kEncapsulatedInterface, kReadDeviceIdentification, 0x01, 0x00};
    const ByteArray coil{kWriteSingleCoil, 0x00, 0x01, 0xFF, 0x00};
    const ByteArray readWriteCommand{kReadWriteMultipleRegisters, 0x00, 0x01, 0x00, 0x01,
        static_cast<uint8_t>(command >> 8), static_cast<uint8_t>(command), 0x00, 0x01, 0x02, 0x00, 0x01};
    const ByteArray diagnostics{0x08, 0x00, 0x00, 0x12, 0x34};
    const struct {
        const char* what;
        ByteArray pdu;
        bool read, operate, service;
    } cases[] = {
        {"read registers", read, true, true, true},
        {"device identification", identify, true, true, true},
        {"write a setting", WriteRegister(setting), false, true, true},
        {"write coil", coil, false, true, true},
        {"write a command row", WriteRegister(command), false, false, true},
        {"write settings up to a command row", WriteRegisters(setting, static_cast<uint16_t>(command - setting + 1)),
            false, false, true},
        {"write settings short of the command rows", WriteRegisters(setting, 1), false, true, true},
        {"write the row before a command row", WriteRegisters(beforeCommands, 1), false, true, true},
        {"write on into the first command row", WriteRegisters(beforeCommands, 2), false, false, true},
        {"write a firmware block", WriteRegisters(block, 32), false, false, true},
        {"read/write into a command row", readWriteCommand, false, false, true},
        {"diagnostics", diagnostics, false, false, true},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(TAccessPolicy::Permits(ServeRole::Read, c.pdu, reason), c.read) << c.what;
        EXPECT_EQ(TAccessPolicy::Permits(ServeRole::Operate, c.pdu, reason), c.operate) << c.what;
        EXPECT_EQ(TAccessPolicy::Permits(ServeRole::Service, c.pdu, reason), c.service) << c.what;
        if (!c.operate) {
            EXPECT_FALSE(reason.empty()) << c.what;
        }
    }
}

} // namespace
