#include "Roles.h"

#include <gtest/gtest.h>

#include "ByteArray.h"

namespace {

// Request PDUs written out byte by byte (function code first). Row addresses of the controller:
// row 40 at 0x67, row 41 at 0x69, row 45 at 0x71, row 46 at 0x73..0x74, row 47 at 0x75, row 70 at
// 0x1F5, row 71 (a firmware block) at 0x1F7.
struct Case {
    const char* name;
    const char* role;
    uint8_t unit;
    ByteArray pdu;
    bool allowed;
};

const Case kCases[] = {
    {"ReadReadsRegisters", "read", 2, {0x03, 0x00, 0x01, 0x00, 0x0C}, true},
    {"ReadReadsInputs", "read", 2, {0x04, 0x00, 0x01, 0x00, 0x01}, true},
    {"ReadReadsIdentification", "read", 2, {0x2B, 0x0E, 0x01, 0x00}, true},
    {"ReadMayNotUseOtherMeiTypes", "read", 2, {0x2B, 0x0D, 0x00}, false},
    {"ReadMayNotWriteOneRegister", "read", 2, {0x06, 0x00, 0x67, 0x00, 0x01}, false},
    {"ReadMayNotWriteRegisters", "read", 2, {0x10, 0x00, 0x67, 0x00, 0x01, 0x02, 0x00, 0x01}, false},
    {"ReadMayNotReadWrite", "read", 2, {0x17, 0x00, 0x01, 0x00, 0x01, 0x00, 0x67, 0x00, 0x01, 0x02, 0x00, 0x01}, false},
    {"ReadMayNotDiagnose", "read", 2, {0x08, 0x00, 0x00, 0x12, 0x34}, false},
    {"OperateWritesASetting", "operate", 2, {0x06, 0x00, 0x67, 0x00, 0x20}, true},
    {"OperateWritesCoils", "operate", 2, {0x05, 0x00, 0x71, 0xFF, 0x00}, true},
    {"OperateMayNotWriteACommandRow", "operate", 2, {0x10, 0x00, 0x71, 0x00, 0x01, 0x02, 0x00, 0x01}, false},
    {"OperateMayNotWriteTheLastByteOfRow46", "operate", 2, {0x06, 0x00, 0x74, 0x00, 0x01}, false},
    {"OperateMayNotWriteIntoRow41FromRow40", "operate", 2, {0x10, 0x00, 0x67, 0x00, 0x02, 0x04, 0, 1, 0, 1}, false},
    {"OperateWritesUpToRow40", "operate", 2, {0x10, 0x00, 0x65, 0x00, 0x02, 0x04, 0, 1, 0, 1}, true},
    {"OperateWritesRow47", "operate", 2, {0x06, 0x00, 0x75, 0x00, 0x01}, true},
    {"OperateMayNotWriteAFirmwareBlock", "operate", 2, {0x10, 0x01, 0xF7, 0x00, 0x01, 0x02, 0x00, 0x01}, false},
    {"OperateMayNotReadWriteIntoRow70", "operate", 2,
        {0x17, 0x00, 0x01, 0x00, 0x01, 0x01, 0xF5, 0x00, 0x01, 0x02, 0, 1}, false},
    {"OperateReadsCommandRowsWhileWritingElsewhere", "operate", 2,
        {0x17, 0x00, 0x69, 0x00, 0x06, 0x00, 0x67, 0x00, 0x01, 0x02, 0, 1}, true},
    {"OperateReadsCommandRows", "operate", 2, {0x03, 0x00, 0x69, 0x00, 0x06}, true},
    {"OperateMayNotDiagnose", "operate", 2, {0x08, 0x00, 0x00, 0x12, 0x34}, false},
    {"ServiceWritesAFirmwareBlock", "service", 2, {0x10, 0x01, 0xF7, 0x00, 0x01, 0x02, 0x00, 0x01}, true},
    {"ServiceDiagnoses", "service", 2, {0x08, 0x00, 0x00, 0x12, 0x34}, true},
    {"MeterReadsItsRows", "meter", 5, {0x03, 0x00, 0x01, 0x00, 0x14}, true},
    {"MeterMayNotReadPastItsAddresses", "meter", 5, {0x03, 0x00, 0x01, 0x00, 0x15}, false},
    {"MeterReadsAcrossTwoRanges", "meter", 6, {0x03, 0x00, 0x19, 0x00, 0x02}, true},
    {"MeterMayNotAskAnotherUnit", "meter", 7, {0x03, 0x00, 0x01, 0x00, 0x01}, false},
    {"MeterMayNotUseAnotherFunction", "meter", 5, {0x04, 0x00, 0x01, 0x00, 0x01}, false},
    {"MeterMayNotUseIdentificationOutsideItsFunctions", "meter", 5, {0x2B, 0x0E, 0x01, 0x00}, false},
    {"TechnicianWritesAFirmwareBlockOnItsUnits", "technician", 3, {0x10, 0x01, 0xF7, 0x00, 0x01, 0x02, 0x00, 0x01},
        true},
    {"TechnicianMayNotUseOtherFunctions", "technician", 3, {0x08, 0x00, 0x00, 0x12, 0x34}, false},
    {"AddressRulesRefuseAFunctionWithoutKnownAddresses", "diagnosis", 3, {0x08, 0x00, 0x00, 0x12, 0x34}, false},
    {"DiagnosisMaySendItsFunctionEverywhere", "diagnosis-anywhere", 3, {0x08, 0x00, 0x00, 0x12, 0x34}, true},
    {"UnknownRoleMayNothing", "admin", 2, {0x03, 0x00, 0x01, 0x00, 0x01}, false},
    {"TruncatedWriteIsRefused", "operate", 2, {0x06, 0x00, 0x67}, false},
    {"WriteOfNoRegistersIsRefused", "operate", 2, {0x10, 0x00, 0x67, 0x00, 0x00, 0x00}, false},
    {"EmptyRequestIsRefused", "service", 2, {}, false},
};

TRoles ConfiguredRoles()
{
    TRoles roles;
    std::string fault;
    for (const char* line :
        {"meter functions=3 units=5-6 addresses=1-24,25-40", "technician functions=3,16 units=3 addresses=0-600",
            "diagnosis functions=8 addresses=0-10", "diagnosis-anywhere functions=8"})
        EXPECT_TRUE(roles.AddRole(line, fault)) << fault;
    return roles;
}

class RolesAllow : public testing::TestWithParam<Case> { };

TEST_P(RolesAllow, DecidesAsTheRoleSays)
{
    const Case& c = GetParam();
    const TRoles roles = ConfiguredRoles();
    std::string reason;
    EXPECT_EQ(roles.Allows(c.role, c.unit, c.pdu.data(), c.pdu.size(), reason), c.allowed) << reason;
    EXPECT_EQ(reason.empty(), c.allowed) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RolesAllow, testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

TEST(Roles, ANarrowedBuiltInRoleKeepsItsOwnRules)
{
    TRoles roles;
    std::string fault;
    ASSERT_TRUE(roles.AddRole("operate units=1-2", fault)) << fault;
    const ByteArray setting{0x06, 0x00, 0x67, 0x00, 0x01};
    const ByteArray command{0x06, 0x00, 0x71, 0x00, 0x01};
    std::string reason;
    EXPECT_TRUE(roles.Allows("operate", 2, setting.data(), setting.size(), reason)) << reason;
    EXPECT_FALSE(roles.Allows("operate", 3, setting.data(), setting.size(), reason));
    reason.clear();
    EXPECT_FALSE(roles.Allows("operate", 2, command.data(), command.size(), reason));
    EXPECT_NE(reason.find("command rows"), std::string::npos) << reason;
}

TEST(Roles, CertificateRolesAreGrantedAsConfigured)
{
    struct Grant {
        const char* certificateRole;
        const char* noRole; // tls-no-role, "" for the default
        const char* granted; // "" for refused
    };
    const Grant grants[] = {
        {"read", "", "read"},
        {"service", "", "service"},
        {"EnergyManager", "", "operate"},
        {"meter", "", "meter"},
        {"admin", "", ""},
        {"", "", ""},
        {"", "refuse", ""},
        {"", "read", "read"},
        {"", "meter", "meter"},
    };
    for (const Grant& g : grants) {
        TRoles roles;
        std::string fault;
        ASSERT_TRUE(roles.AddRole("meter functions=3", fault));
        ASSERT_TRUE(roles.AddRoleMap("EnergyManager operate", fault));
        if (*g.noRole != '\0') {
            ASSERT_TRUE(roles.SetNoRole(g.noRole, fault));
        }
        std::string role;
        std::string reason;
        const bool granted = roles.RoleOfCertificate(g.certificateRole, role, reason);
        EXPECT_EQ(granted, *g.granted != '\0') << g.certificateRole << " " << reason;
        EXPECT_EQ(role, g.granted) << g.certificateRole;
        EXPECT_EQ(reason.empty(), granted) << g.certificateRole;
    }
}

TEST(Roles, BadConfigurationLinesAreRefusedWithALine)
{
    const char* badRoles[]
        = {"", "bad!name functions=3", "x functions=", "x functions=4-1", "x units=256", "x colour=3", "x functions=1,",
            "x functions=3 units", "service functions=3", "x addresses=0-65536", "x functions=a-b"};
    for (const char* line : badRoles) {
        TRoles roles;
        std::string fault;
        EXPECT_FALSE(roles.AddRole(line, fault)) << line;
        EXPECT_FALSE(fault.empty()) << line;
    }
    TRoles roles;
    std::string fault;
    ASSERT_TRUE(roles.AddRole("x functions=3", fault));
    EXPECT_FALSE(roles.AddRole("x functions=4", fault));
    for (const char* line : {"lonely", "a b c", "a b!"}) {
        fault.clear();
        EXPECT_FALSE(roles.AddRoleMap(line, fault)) << line;
        EXPECT_FALSE(fault.empty()) << line;
    }
    EXPECT_FALSE(roles.SetNoRole("", fault));
}

TEST(Roles, NamesOfUnknownRolesAreFoundAtTheEnd)
{
    TRoles roles;
    std::string fault;
    ASSERT_TRUE(roles.AddRoleMap("EnergyManager operator", fault));
    ASSERT_TRUE(roles.AddRoleMap("Tech later", fault));
    ASSERT_TRUE(roles.SetNoRole("nobody", fault));
    ASSERT_TRUE(roles.AddRole("later functions=3", fault));
    std::vector<std::string> faults;
    EXPECT_FALSE(roles.CheckNames(faults));
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("operator"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("nobody"), std::string::npos) << faults[1];
}

} // namespace
