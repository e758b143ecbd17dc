#include "RtuRequestReader.h"

#include <gtest/gtest.h>

#include "Frames.h"
#include "ModbusPdu.h"

namespace {

std::vector<TRtuRequestReader::Result> FeedAll(
    TRtuRequestReader& reader, const ByteArray& bytes, size_t chunk, std::vector<MbapRequest>& requests)
{
    std::vector<TRtuRequestReader::Result> results;
    for (size_t at = 0; at < bytes.size();) {
        const size_t size = std::min(chunk, bytes.size() - at);
        for (size_t offset = 0; offset < size;) {
            size_t used = 0;
            MbapRequest request;
            const TRtuRequestReader::Result result
                = reader.Feed(bytes.data() + at + offset, size - offset, used, request);
            offset += used;
            if (result != TRtuRequestReader::Result::NeedMore)
                results.push_back(result);
            if (result == TRtuRequestReader::Result::Request)
                requests.push_back(request);
        }
        at += size;
    }
    return results;
}

TEST(RtuRequestReaderTest, FramesComeWholeByTheirLengthAndCrc)
{
    for (const size_t chunk : {size_t{1}, size_t{4}, size_t{100}}) {
        TRtuRequestReader reader;
        std::vector<MbapRequest> requests;
        FeedAll(reader, Join({kReadRequest, kWriteRequest}), chunk, requests);
        ASSERT_EQ(requests.size(), 2u) << "chunk " << chunk;
        EXPECT_EQ(requests[0].unit, 2);
        EXPECT_EQ(requests[0].pdu, WithoutCrc(ByteArray(kReadRequest.begin() + 1, kReadRequest.end())));
        EXPECT_EQ(requests[1].pdu, WithoutCrc(ByteArray(kWriteRequest.begin() + 1, kWriteRequest.end())));
        EXPECT_EQ(reader.Held(), 0u);
    }
}

TEST(RtuRequestReaderTest, NoiseIsSkippedAndTheNextFrameStillComes)
{
    ByteArray badCrc = kReadRequest;
    badCrc.back() ^= 0x01;
    const ByteArray unknownFunction = WithCrc({0x02, 0x08, 0x00, 0x00});
    TRtuRequestReader reader;
    std::vector<MbapRequest> requests;
    const auto results = FeedAll(reader, Join({badCrc, unknownFunction, kReadRequest}), 64, requests);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].unit, 2);
    EXPECT_EQ(results.front(), TRtuRequestReader::Result::Skipped);
    EXPECT_LE(reader.Held(), kMaxRtuFrameBytes);
}

// A stray byte must not shift every later frame by one: the reader slides on by a byte, not a frame.
TEST(RtuRequestReaderTest, AStrayByteLosesNoFrameAfterIt)
{
    const ByteArray stray{0xFF};
    const ByteArray longCandidate{0x02, 0x10}; // a write of 16 whose frame would swallow the next read
    for (const ByteArray& noise : {stray, longCandidate}) {
        TRtuRequestReader reader;
        std::vector<MbapRequest> requests;
        // Each piece as a client sends it, one request at a time, and then waits for its answer.
        for (const ByteArray& piece : {Join({noise, kReadRequest}), kReadRequest, kReadRequest}) {
            FeedAll(reader, piece, piece.size(), requests);
            size_t used = 0;
            MbapRequest request;
            while (reader.Feed(nullptr, 0, used, request) != TRtuRequestReader::Result::NeedMore) {
                requests.push_back(request);
            }
        }
        EXPECT_EQ(requests.size(), 3u) << "noise of " << noise.size() << " bytes";
        EXPECT_EQ(reader.Held(), 0u);
    }
}

TEST(RtuRequestReaderTest, TheAnswerCarriesItsCrc)
{
    EXPECT_EQ(
        BuildRtuAnswer(2, WithoutCrc(ByteArray(kWriteResponse.begin() + 1, kWriteResponse.end()))), kWriteResponse);
}

} // namespace
