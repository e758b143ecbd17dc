#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "Frames.h"
#include "JobCode.h"
#include "Listener.h"
#include "Register.h"
#include "RegisterBytes.h"
#include "Trace.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kSlave = 3;
constexpr int kModbusCurrent = 35;

// What one listener was told of each frame.
struct Told : ITraceListener {
    struct Note {
        bool heard;
        bool kept;
        std::optional<TrendCycle::Kind> cycle;
        bool operator==(const Note&) const = default;
    };
    void OnTrace(const TraceNote& note) override
    {
        notes.push_back(
            {note.heard != nullptr, note.kept, note.cycle != nullptr ? std::optional(note.cycle->kind) : std::nullopt});
    }
    std::vector<Note> notes;
};

uint16_t AddressOf(int row)
{
    return static_cast<uint16_t>(RegisterTable()[static_cast<size_t>(row)].address);
}

size_t LinesOf(const fs::path& path)
{
    std::ifstream in(path);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

class TraceTest : public ::testing::Test {
protected:
    ~TraceTest() override
    {
        trace.Recorder().Close();
        fs::remove(recording);
    }
    void StartRecording()
    {
        std::string reason;
        ASSERT_TRUE(trace.Recorder().Open(recording, RecordingColumns(AllTrendColumns()), false, reason)) << reason;
    }

    TRegister registers;
    TTrace trace{registers};
    fs::path recording = fs::path(::testing::TempDir()) / ("kmm-trace-" + std::to_string(::getpid()) + ".csv");
};

// A heard frame enters the trace once: the ring keeps it, the slave's trend and the recorder take
// what it means, and every listener is told once, with the cycle the frame brought.
TEST_F(TraceTest, HeardFrameGoesInOnceAndIsToldOnceWithTheCycleItBrought)
{
    StartRecording();
    const size_t header = LinesOf(recording);
    Told first;
    Told second;
    Told gone;
    trace.Attach(first);
    trace.Attach(second);
    trace.Attach(gone);
    trace.Detach(gone);
    TListener listener([this](const HeardFrame& frame) { trace.OnHeard(frame, "Mithören /dev/ttyUSB1"); });
    int64_t us = 0;
    auto hear = [&](const ByteArray& frame) {
        us += 100000;
        listener.Feed(frame.data(), frame.size(), us);
        listener.Idle(us + 50000);
    };
    const uint16_t start = AddressOf(kModbusCurrent);
    const ByteArray head{kSlave, 16, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start), 0, 1};
    ByteArray write = head;
    write.insert(write.end(), {2, 0x1F, 0x40}); // 8000 mA
    hear(WithCrc(write));
    hear(WithCrc(head)); // the controller confirms
    hear({0x55, 0x55, 0x55}); // bytes that form no frame

    const std::vector<Told::Note> expected{
        {true, true, std::nullopt}, {true, true, TrendCycle::Kind::WrittenByOther}, {true, false, std::nullopt}};
    EXPECT_EQ(first.notes, expected);
    EXPECT_EQ(second.notes, expected);
    EXPECT_TRUE(gone.notes.empty());
    EXPECT_EQ(trace.Traffic().Size(), 2u);
    EXPECT_EQ(trace.Traffic().At(0)->link, trace.Traffic().At(1)->link);
    EXPECT_EQ(trace.Traffic().LinkName(trace.Traffic().At(0)->link), "Mithören /dev/ttyUSB1");
    ASSERT_EQ(trace.Trends().HeardSlaves(), std::vector<uint8_t>{kSlave});
    EXPECT_EQ(trace.Trends().FindHeard(kSlave)->LastKnown(kModbusCurrent), 8000);
    trace.Recorder().Close();
    EXPECT_EQ(LinesOf(recording), header + 1) << "the one write";
}

// An engine frame is kept and sampled by its tag: a status answer of the connected controller
// is a cycle for the own trend and the recorder; without a ring nothing is kept.
TEST_F(TraceTest, TaggedEngineAnswersFeedTheOwnTrendAndTheRecorder)
{
    TTrace::Options noRing;
    noRing.trafficCapacity = 0;
    TTrace small(registers, noRing);
    registers.InvalidateAll();
    registers.SetSlaveAddress(2);
    ASSERT_TRUE(registers.StoreReadData(RowBytes(0, 4,
                                            [](int row) -> uint32_t {
                                                const uint32_t identity[] = {1, 0xA7C9, 1, 4, 0};
                                                return identity[row];
                                            }),
        registers.AddressOf(0)));
    ASSERT_TRUE(registers.StoreReadData(
        RowBytes(5, 43, [](int row) -> uint32_t { return row == kModbusCurrent ? 16000u : 0u; }),
        registers.AddressOf(5)));
    StartRecording();
    const size_t header = LinesOf(recording);
    for (TTrace* t : {&trace, &small}) {
        Told told;
        t->Attach(told);
        auto answer = [&](JobCode job, int first, int last) {
            FrameRecord f;
            f.direction = FrameDirection::Answer;
            f.outcome = FrameOutcome::Ok;
            f.slave = 2;
            f.function = 3;
            f.tag = FrameTag{static_cast<int32_t>(job), static_cast<int16_t>(first), static_cast<int16_t>(last)};
            t->OnFrame(f);
        };
        answer(JobCode::ReadIdentity, 0, 4);
        answer(JobCode::ReadStatus, 5, 43);
        answer(JobCode::NoJob, 47, 61); // the extended rows, read by no job of the chain
        const bool ring = t == &trace;
        EXPECT_EQ(told.notes,
            (std::vector<Told::Note>{
                {false, ring, std::nullopt}, {false, ring, std::nullopt}, {false, ring, std::nullopt}}))
            << "a standard controller of version 4 reads its extended block after the status";
        answer(JobCode::ReadExtended, 47, 61);
        ASSERT_EQ(told.notes.size(), 4u);
        EXPECT_EQ(told.notes.back().cycle, TrendCycle::Kind::Read);
        EXPECT_EQ(t->Traffic().Size(), ring ? 4u : 0u);
        EXPECT_EQ(t->Trends().Own().LastKnown(kModbusCurrent), 16000);
        t->Detach(told);
    }
    EXPECT_EQ(LinesOf(recording), header + 1) << "the one cycle of the recording trace";
}

} // namespace
