#include "Trace.h"

#include <algorithm>
#include <utility>

#include "Listener.h"

TTrace::TTrace(const TRegister& registers)
    : TTrace(registers, Options{})
{ }

TTrace::TTrace(const TRegister& registers, const Options& options)
    : traffic(std::max<size_t>(options.trafficCapacity, 1))
    , keepTraffic(options.trafficCapacity > 0)
    , trends(options.ownTrend, options.heardTrends)
    , ownFeed(trends.Own(), registers)
    , heardFeed(trends)
{
    ownFeed.onCycle = [this](const TrendCycle& cycle) { Took(cycle); };
    ownFeed.onWrite = [this](const TrendCycle& cycle) { Took(cycle); };
    heardFeed.onCycle = [this](const TrendCycle& cycle) { Took(cycle); };
}

void TTrace::OnFrame(const FrameRecord& frame)
{
    if (keepTraffic)
        traffic.OnFrame(frame);
    ownFeed.OnFrame(frame);
    TraceNote note{frame};
    note.kept = keepTraffic;
    Notify(note);
}

void TTrace::OnHeard(const HeardFrame& frame, std::string_view link)
{
    const FrameRecord record = TListener::Record(frame, link);
    const bool kept = keepTraffic && frame.event.type != RtuEventType::Skipped;
    if (kept)
        traffic.OnFrame(record);
    heardFeed.OnHeard(frame);
    TraceNote note{record};
    note.heard = &frame;
    note.kept = kept;
    Notify(note);
}

void TTrace::Attach(ITraceListener& listener)
{
    if (std::find(listeners.begin(), listeners.end(), &listener) == listeners.end())
        listeners.push_back(&listener);
}

void TTrace::Detach(ITraceListener& listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), &listener), listeners.end());
}

// A feed took a cycle: the recorder writes it at once, the listeners hear of it with the frame.
void TTrace::Took(const TrendCycle& cycle)
{
    took = cycle;
    tookCycle = true;
    recordingFailed = recorder.IsOpen() && !recorder.Write(cycle);
}

void TTrace::Notify(const TraceNote& note)
{
    TraceNote told = note;
    told.cycle = std::exchange(tookCycle, false) ? &took : nullptr;
    told.recordingFailed = std::exchange(recordingFailed, false);
    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->OnTrace(told);
}
