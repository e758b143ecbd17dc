#include "RtuSplitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Frames.h"

namespace {

// Frames written out byte by byte (CRC appended by WithCrc where not given).
const ByteArray kWriteSingle = WithCrc({0x03, 0x06, 0x00, 0x5D, 0x3E, 0x80}); // slave 3: 16000 into address 93
const ByteArray kIllegalFunction = WithCrc({0x03, 0x86, 0x01});
const ByteArray kRead3 = WithCrc({0x03, 0x03, 0x00, 0x5D, 0x00, 0x01});
const ByteArray kAnswer3 = WithCrc({0x03, 0x03, 0x02, 0x3E, 0x80});
const ByteArray kCoils = WithCrc({0x05, 0x01, 0x00, 0x00, 0x00, 0x0A});
const ByteArray kCoilsAnswer = WithCrc({0x05, 0x01, 0x02, 0xFF, 0x03});
const ByteArray kUnknown = WithCrc({0x02, 0x41, 0x10, 0x20, 0x30});

// One bit flipped in the CRC: the fields still make sense, the frame does not check.
ByteArray Broken(ByteArray frame)
{
    frame.back() ^= 0x01;
    return frame;
}

std::string Describe(const RtuEvent& e)
{
    auto id = std::to_string(e.slave) + "/" + std::to_string(e.function);
    switch (e.type) {
    case RtuEventType::Request:
        return "Q" + id + "@" + std::to_string(e.start) + "+" + std::to_string(e.quantity);
    case RtuEventType::Answer:
        return "A" + id + (e.paired ? "" : "?") + (e.exceptionCode != 0 ? " e" + std::to_string(e.exceptionCode) : "");
    case RtuEventType::NoAnswer:
        return "N" + id;
    case RtuEventType::Unknown:
        return "U" + id;
    case RtuEventType::CrcError:
        return "C" + id;
    case RtuEventType::Skipped:
        return "S" + std::to_string(e.skipped);
    }
    return "";
}

// A piece of the stream: bytes arriving in one chunk, after `gapUs` of silence.
struct Piece {
    ByteArray bytes;
    int64_t gapUs = 0;
};

struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<std::string> expected;
};

std::vector<std::string> Split(const std::vector<Piece>& pieces, size_t chunk = 0)
{
    std::vector<std::string> seen;
    TRtuSplitter splitter([&](const RtuEvent& e) { seen.push_back(Describe(e)); });
    int64_t now = 1000;
    for (const Piece& piece : pieces) {
        now += piece.gapUs;
        const size_t step = chunk == 0 ? piece.bytes.size() : chunk;
        for (size_t at = 0; at < piece.bytes.size(); at += step) {
            splitter.Feed(piece.bytes.data() + at, std::min(step, piece.bytes.size() - at), now);
            now += 100;
        }
    }
    splitter.Finish(now + TRtuSplitter::kDefaultSilenceUs);
    return seen;
}

constexpr int64_t kGap = 50000;

const Case kCases[] = {
    {"BackToBack", {{Join({kReadRequest, kReadResponse, kWriteRequest, kWriteResponse})}},
        {"Q2/3@1+12", "A2/3", "Q2/16@113+1", "A2/16"}},
    {"GarbageBetween", {{Join({kReadRequest, {0xFF, 0x00, 0xFE}, kReadResponse})}}, {"Q2/3@1+12", "S3", "A2/3"}},
    {"NoiseBeforeAndAfter", {{Join({{0x07, 0x99, 0x13, 0x37}, kWriteSingle, {0xAA}})}, {kIllegalFunction, kGap}},
        {"S4", "Q3/6@93+1", "S1", "A3/6 e1"}},
    {"CrcErrorFollowedByFrame", {{Join({Broken(kReadRequest), kRead3})}}, {"C2/3", "Q3/3@93+1", "N3/3"}},
    {"CrcErrorBeforeSilence", {{Broken(kReadResponse)}, {kRead3, kGap}}, {"C2/3", "Q3/3@93+1", "N3/3"}},
    {"ExceptionAnswersSingleWrite", {{Join({kWriteSingle, kIllegalFunction})}}, {"Q3/6@93+1", "A3/6 e1"}},
    {"EchoOfSingleWrite", {{Join({kWriteSingle, kWriteSingle})}}, {"Q3/6@93+1", "A3/6"}},
    {"UnansweredRequest", {{Join({kReadRequest, kRead3, kAnswer3})}}, {"Q2/3@1+12", "N2/3", "Q3/3@93+1", "A3/3"}},
    {"TwoSlavesInterleaved", {{Join({kReadRequest, kReadResponse, kRead3, kAnswer3, kReadRequest, kReadResponse})}},
        {"Q2/3@1+12", "A2/3", "Q3/3@93+1", "A3/3", "Q2/3@1+12", "A2/3"}},
    {"AnswerOfAnotherSlaveIsNotPaired", {{Join({kReadRequest, kAnswer3})}}, {"Q2/3@1+12", "A3/3?", "N2/3"}},
    {"CoilReadOfEightBytesIsAnAnswerWhenAsked", {{Join({kCoils, kCoilsAnswer})}}, {"Q5/1@0+10", "A5/1"}},
    {"UnknownFunctionBeforeSilence", {{kUnknown}, {kReadRequest, kGap}}, {"U2/65", "Q2/3@1+12", "N2/3"}},
    {"UnknownFunctionBeforeKnownFrame", {{Join({kUnknown, kReadRequest, kReadResponse})}},
        {"U2/65", "Q2/3@1+12", "A2/3"}},
    {"LoneByteBeforeSilence", {{{0x02}}, {kRead3, kGap}}, {"S1", "Q3/3@93+1", "N3/3"}},
    {"FrameCutShortThenSilence", {{ByteArray(kReadResponse.begin(), kReadResponse.begin() + 10)}, {kRead3, kGap}},
        {"S10", "Q3/3@93+1", "N3/3"}},
    {"GapInTheReaderDoesNotCutAWholeFrame",
        {{Join({kReadRequest, ByteArray(kReadResponse.begin(), kReadResponse.begin() + 10)})},
            {ByteArray(kReadResponse.begin() + 10, kReadResponse.end()), kGap}},
        {"Q2/3@1+12", "A2/3"}},
    {"SilenceSplitsAnswerFromCutRequest",
        {{ByteArray(kReadRequest.begin(), kReadRequest.begin() + 5)}, {kWriteSingle, kGap}},
        {"S5", "Q3/6@93+1", "N3/6"}},
};

class RtuSplitterCase : public testing::TestWithParam<Case> { };

TEST_P(RtuSplitterCase, FindsTheFrames)
{
    EXPECT_EQ(Split(GetParam().pieces), GetParam().expected);
}

TEST_P(RtuSplitterCase, FindsTheSameFramesInChunksOfAnySize)
{
    for (size_t chunk : {1, 2, 3, 4, 7, 13, 64, 4096})
        EXPECT_EQ(Split(GetParam().pieces, chunk), GetParam().expected) << "chunks of " << chunk;
}

INSTANTIATE_TEST_SUITE_P(Streams, RtuSplitterCase, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RtuSplitter, PairsAnAnswerWithItsRequestAndTimesIt)
{
    std::vector<RtuEvent> answers;
    std::vector<uint8_t> request;
    TRtuSplitter splitter([&](const RtuEvent& e) {
        if (e.type == RtuEventType::Answer) {
            answers.push_back(e);
            request.assign(e.request.begin(), e.request.end());
        }
    });
    splitter.Feed(kReadRequest.data(), kReadRequest.size(), 10000);
    splitter.Feed(kReadResponse.data(), kReadResponse.size(), 27000);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].paired);
    EXPECT_EQ(answers[0].responseUs, 17000);
    EXPECT_EQ(answers[0].start, 1);
    EXPECT_EQ(answers[0].quantity, 12);
    EXPECT_EQ(request, std::vector<uint8_t>(kReadRequest.begin(), kReadRequest.end()));
}

// Idle ends a whole frame once the line was quiet for the silence; a frame begun but not whole
// waits longer (its rest may still be in the reader's way) and is given up as skipped bytes only
// after the hold.
TEST(RtuSplitter, IdleEndsAFrameAfterTheSilenceAndAPartialOneAfterTheHold)
{
    const struct {
        const char* what;
        ByteArray bytes;
        int64_t endsAfterUs;
        std::string event;
    } cases[] = {
        {"whole frame", kUnknown, TRtuSplitter::kDefaultSilenceUs, "U2/65"},
        {"partial frame", ByteArray(kReadResponse.begin(), kReadResponse.begin() + 10), TRtuSplitter::kPartialHoldUs,
            "S10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> seen;
        TRtuSplitter splitter([&](const RtuEvent& e) { seen.push_back(Describe(e)); });
        splitter.Feed(c.bytes.data(), c.bytes.size(), 0);
        splitter.Idle(c.endsAfterUs - 1);
        EXPECT_TRUE(seen.empty());
        splitter.Idle(c.endsAfterUs);
        EXPECT_EQ(seen, std::vector<std::string>{c.event});
    }
}

// At a slow baud rate a large chunk took long on the line itself: its line time is no silence
// before it, so a frame that only silence ends (a function of no known shape) is not cut in two.
TEST(RtuSplitter, AChunksOwnLineTimeIsNoSilenceBeforeIt)
{
    ByteArray frame{0x02, 0x41};
    for (uint8_t b = 0x10; b < 0x24; ++b)
        frame.push_back(b);
    frame = WithCrc(frame); // 24 bytes: 2 first, then 22 in one chunk
    constexpr int64_t kCharUs = 9166; // 1200 baud, 11 bits a character
    constexpr int64_t kTailUs = 22 * kCharUs;
    const std::vector<std::string> whole{"U2/65"};
    const std::vector<std::string> cut{"S2", "S22"};
    const struct {
        int64_t charUs;
        int64_t gapUs; // from the first chunk to the arrival of the second
        std::vector<std::string> expected;
    } cases[] = {
        {0, 60000, cut}, // line time not known: 60 ms is silence
        {kCharUs, 60000, whole}, // the 22 characters alone take 202 ms
        {kCharUs, kTailUs + TRtuSplitter::kDefaultSilenceUs - 1, whole}, // quiet just short of the silence
        {kCharUs, kTailUs + TRtuSplitter::kDefaultSilenceUs, cut}, // the line was quiet before the chunk
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "charUs " << c.charUs << ", gap " << c.gapUs);
        std::vector<std::string> seen;
        TRtuSplitter splitter(
            [&](const RtuEvent& e) { seen.push_back(Describe(e)); }, TRtuSplitter::kDefaultSilenceUs, c.charUs);
        splitter.Feed(frame.data(), 2, 1000);
        splitter.Feed(frame.data() + 2, frame.size() - 2, 1000 + c.gapUs);
        splitter.Finish(1000 + c.gapUs + TRtuSplitter::kDefaultSilenceUs);
        EXPECT_EQ(seen, c.expected);
    }
}

// Random bytes at any chunk size: counted as skipped, never a frame, and never more held than the bound.
TEST(RtuSplitter, RandomBytesInventNoFramesAndStayBounded)
{
    std::mt19937 random(23);
    size_t most = 0;
    TRtuSplitter splitter([](const RtuEvent&) {});
    ByteArray noise(4096);
    int64_t now = 0;
    for (int round = 0; round < 64; ++round) {
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(random());
        const size_t chunk = 1 + random() % noise.size();
        for (size_t at = 0; at < noise.size(); at += chunk) {
            splitter.Feed(noise.data() + at, std::min(chunk, noise.size() - at), now += 1000);
            most = std::max(most, splitter.Pending());
        }
    }
    splitter.Finish(now + TRtuSplitter::kDefaultSilenceUs);
    const RtuCounters& counters = splitter.Counters();
    EXPECT_LE(most, TRtuSplitter::kMaxPending);
    EXPECT_EQ(counters.Frames(), 0u);
    EXPECT_EQ(counters.crcErrors, 0u);
    EXPECT_EQ(counters.skippedBytes, 64u * noise.size());
}

} // namespace
