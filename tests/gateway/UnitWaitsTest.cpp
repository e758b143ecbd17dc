#include "UnitWaits.h"

#include <gtest/gtest.h>

#include "ModbusPdu.h"

namespace {

TEST(UnitWaitsTest, AnUnheardUnitGetsTheScanWaitWithinTheMaximum)
{
    EXPECT_EQ(TUnitWaits(1000).WaitUs(5, kReadHoldingRegisters), 150000);
    EXPECT_EQ(TUnitWaits(120).WaitUs(5, kReadHoldingRegisters), 120000);
}

TEST(UnitWaitsTest, ReadsWaitAFewTimesTheSlowestRecentAnswer)
{
    TUnitWaits waits(1000);
    waits.Answered(3, 10000);
    EXPECT_EQ(waits.WaitUs(3, kReadHoldingRegisters), TUnitWaits::kLeastWaitUs);
    waits.Answered(3, 60000);
    EXPECT_EQ(waits.WaitUs(3, kReadInputRegisters), 4 * 60000 + 20000);
    waits.Answered(3, 900000);
    EXPECT_EQ(waits.WaitUs(3, kReadHoldingRegisters), 1000000) << "bounded by the maximum";
    for (int k = 0; k < 8; ++k)
        waits.Answered(3, 30000);
    EXPECT_EQ(waits.WaitUs(3, kReadHoldingRegisters), 4 * 30000 + 20000) << "an old slow answer is forgotten";
    EXPECT_EQ(waits.WaitUs(4, kReadHoldingRegisters), 150000) << "each unit its own";
}

TEST(UnitWaitsTest, WritesAlwaysWaitTheMaximum)
{
    TUnitWaits waits(700);
    waits.Answered(3, 10000);
    for (const uint8_t function : {kWriteSingleRegister, kWriteMultipleRegisters, kWriteSingleCoil,
             kReadWriteMultipleRegisters, kEncapsulatedInterface})
        EXPECT_EQ(waits.WaitUs(3, function), 700000) << int{function};
}

} // namespace
