#include "Faults.h"

#include <cstddef>

#include "Register.h"

TFaults::TFaults(const Settings& faultSettings)
    : settings(faultSettings)
{ }

TFaults::Plan TFaults::Next()
{
    Plan plan;
    if (settings.silentAfter >= 0 && responses >= static_cast<uint64_t>(settings.silentAfter)) {
        plan.silent = true;
        return plan;
    }
    ++responses;
    plan.exception = (settings.exceptionEvery != 0 && responses % settings.exceptionEvery == 0)
        || responses == settings.exceptionAt;
    plan.corrupt = settings.badCrcEvery != 0 && responses % settings.badCrcEvery == 0;
    plan.mute = settings.muteEvery != 0 && responses % settings.muteEvery == 0;
    plan.drop = settings.dropEvery != 0 && responses % settings.dropEvery == 0;
    return plan;
}

bool TFaults::RefuseNextWrite()
{
    ++writes;
    return writes == settings.refuseWriteAt;
}

bool TFaults::Skew(uint16_t start, ByteArray& data) const
{
    if (settings.skewRow < 0 || settings.skewRow >= static_cast<int32_t>(RegisterTable().size()))
        return false;
    const RegisterEntry& row = RegisterTable()[static_cast<size_t>(settings.skewRow)];
    if (row.address < start || row.address + static_cast<size_t>(row.size) > start + data.size())
        return false;
    // Plus one on the big-endian value, the carry running towards its first byte.
    for (int k = row.size - 1; k >= 0; --k) {
        uint8_t& byte = data[row.address - start + static_cast<size_t>(k)];
        if (++byte != 0)
            break;
    }
    return true;
}
