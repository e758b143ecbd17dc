#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "FrameObserver.h"
#include "ListenTrendFeed.h"
#include "Traffic.h"
#include "Trend.h"
#include "TrendCsv.h"
#include "TrendSources.h"

struct HeardFrame;

// What one frame brought about once the trace's own parts had it: told to every listener, once.
struct TraceNote {
    const FrameRecord& frame; // as the traffic ring takes it; a heard frame's record too
    const HeardFrame* heard = nullptr; // the decoded frame, where it was heard on the bus
    bool kept = true; // false: not put into the traffic ring (bytes that form no frame, or no ring)
    const TrendCycle* cycle = nullptr; // a cycle the trends took from the frame, and the recorder where open
    bool recordingFailed = false; // the recorder could not write that cycle and has closed (see its Error)
};

// Told of every frame that passed the trace, from inside the tick or poll that brought it: it
// must not call back into the engine. Anything that wants the traffic (a window, a gateway,
// metrics) attaches one.
class ITraceListener {
public:
    virtual ~ITraceListener() = default;
    virtual void OnTrace(const TraceNote& note) = 0;
};

// The engine's one frame observer and the one entry of frames heard on a bus: it owns the
// traffic ring, the own trend feed, the listened-trend feed and the recorder, so that every
// front end attaches to it instead of wiring the pieces itself.
class TTrace : public IFrameObserver {
public:
    struct Options {
        size_t trafficCapacity = TTraffic::kDefaultCapacity; // 0: keep no traffic ring
        TTrend::Limits ownTrend;
        TTrend::Limits heardTrends = TTrendSources::HeardLimits();
    };

    // `registers` is the table the engine stores the connected controller's answers in.
    explicit TTrace(const TRegister& registers);
    TTrace(const TRegister& registers, const Options& options);
    TTrace(const TTrace&) = delete;
    TTrace& operator=(const TTrace&) = delete;

    // A frame the engine sent or evaluated, tagged by the manager.
    void OnFrame(const FrameRecord& frame) override;
    // A frame heard on the bus through `link` ("Mithören /dev/ttyUSB1").
    void OnHeard(const HeardFrame& frame, std::string_view link);

    void Attach(ITraceListener& listener);
    void Detach(ITraceListener& listener);

    TTraffic& Traffic() { return traffic; }
    TTrendSources& Trends() { return trends; }
    TTrendRecorder& Recorder() { return recorder; }

private:
    void Took(const TrendCycle& cycle);
    void Notify(const TraceNote& note);

    TTraffic traffic;
    bool keepTraffic;
    TTrendSources trends;
    TTrendRecorder recorder;
    TTrendFeed ownFeed;
    TListenTrendFeed heardFeed;
    std::vector<ITraceListener*> listeners;
    // The cycle the frame in hand brought, kept here: a feed may hand over one that lives only
    // during its call.
    TrendCycle took;
    bool tookCycle = false;
    bool recordingFailed = false;
};
