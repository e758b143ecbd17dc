#include "Faults.h"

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
