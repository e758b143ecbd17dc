#include "StopSignals.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int)
{
    stopRequested = 1;
}

} // namespace

TStopSignals::TStopSignals()
{
    stopRequested = 0;
    previousInt = std::signal(SIGINT, RequestStop);
    previousTerm = std::signal(SIGTERM, RequestStop);
}

TStopSignals::~TStopSignals()
{
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
}

bool TStopSignals::Requested()
{
    return stopRequested != 0;
}
