#include "Audit.h"

#include <gtest/gtest.h>

#include "ModbusPdu.h"

namespace {

constexpr int64_t kTimeMs = 1799107200250; // 2027-01-05T00:00:00.250Z

TEST(AuditTest, ALineHoldsTheFieldsInTheirOrder)
{
    const struct {
        ByteArray pdu;
        std::string fields; // unit to values
    } cases[] = {
        {{kWriteMultipleRegisters, 0x00, 0x23, 0x00, 0x02, 0x04, 0x00, 0x10, 0xAB, 0xCD}, "16\t35\t2\t0010 ABCD"},
        {{kWriteSingleRegister, 0x00, 0x23, 0x00, 0x10}, "6\t35\t1\t0010"},
        {{kWriteSingleCoil, 0x00, 0x04, 0xFF, 0x00}, "5\t4\t1\t1"},
        {{kWriteMultipleCoils, 0x00, 0x00, 0x00, 0x0A, 0x02, 0x0D, 0x02}, "15\t0\t10\t1011000001"},
        {{kReadHoldingRegisters, 0x00, 0x01, 0x00, 0x0C}, "3\t1\t12\t-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAudit::Line(kTimeMs, "192.168.1.20:50123", ServeRole::Operate, 17, c.pdu, "ok"),
            "2027-01-05T00:00:00.250Z\t192.168.1.20:50123\toperate\t17\t" + c.fields + "\tok");
}

TEST(AuditTest, WritesAndRefusalsGetALineReadsAreCounted)
{
    std::vector<std::string> lines;
    TAudit audit([&](const std::string& line) { lines.push_back(line); }, [] { return kTimeMs; });
    const ByteArray read{kReadHoldingRegisters, 0x00, 0x01, 0x00, 0x0C};
    const ByteArray write{kWriteSingleRegister, 0x00, 0x23, 0x00, 0x10};
    audit.Record("a", ServeRole::Service, 2, read, "ok", false);
    audit.Record("a", ServeRole::Service, 2, read, "timeout", false);
    audit.Record("a", ServeRole::Read, 2, write, "refused: role read may not use function 6", true);
    audit.Record("a", ServeRole::Service, 2, write, TAudit::ExceptionOutcome(kGatewayTargetFailed), false);
    audit.RecordConnect("10.0.0.9:4000", "address not listed");
    EXPECT_EQ(audit.Reads(), 2u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\tread\t2\t6\t35\t1\t0010\trefused: role read"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("\texception 0B")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("\t10.0.0.9:4000\t-\t-\t-\t-\t-\t-\trefused: address not listed")) << lines[2];
}

} // namespace
