#include "MbapReader.h"

#include <gtest/gtest.h>

#include "Frames.h"

namespace {

struct Fed {
    std::vector<TMbapReader::Result> results;
    std::vector<MbapRequest> requests;
};

Fed FeedAll(TMbapReader& reader, const ByteArray& bytes, size_t chunk)
{
    Fed fed;
    for (size_t at = 0; at < bytes.size();) {
        const size_t size = std::min(chunk, bytes.size() - at);
        size_t offset = 0;
        while (offset < size) {
            size_t used = 0;
            MbapRequest request;
            const TMbapReader::Result result = reader.Feed(bytes.data() + at + offset, size - offset, used, request);
            offset += used;
            if (result != TMbapReader::Result::NeedMore)
                fed.results.push_back(result);
            if (result == TMbapReader::Result::Request)
                fed.requests.push_back(request);
            if (result == TMbapReader::Result::Broken)
                return fed;
        }
        at += size;
    }
    return fed;
}

const ByteArray kRead = Mbap(0x1234, {0x11, 0x03, 0x00, 0x01, 0x00, 0x0C});
const ByteArray kWrite = Mbap(7, {0x03, 0x06, 0x00, 0x23, 0x00, 0x10});

TEST(MbapReaderTest, RequestsComeWholeHoweverTheStreamIsCut)
{
    for (const size_t chunk : {size_t{1}, size_t{5}, size_t{64}}) {
        TMbapReader reader;
        const Fed fed = FeedAll(reader, Join({kRead, kWrite}), chunk);
        ASSERT_EQ(fed.requests.size(), 2u) << "chunk " << chunk;
        EXPECT_EQ(fed.requests[0].transaction, 0x1234);
        EXPECT_EQ(fed.requests[0].unit, 0x11);
        EXPECT_EQ(fed.requests[0].pdu, (ByteArray{0x03, 0x00, 0x01, 0x00, 0x0C}));
        EXPECT_EQ(fed.requests[1].unit, 3);
        EXPECT_EQ(reader.Held(), 0u);
    }
}

TEST(MbapReaderTest, AnotherProtocolIsSkippedAndTheStreamGoesOn)
{
    ByteArray foreign = kRead;
    foreign[3] = 0x01; // protocol id 1
    TMbapReader reader;
    const Fed fed = FeedAll(reader, Join({foreign, kWrite}), 3);
    ASSERT_EQ(fed.results.size(), 2u);
    EXPECT_EQ(fed.results[0], TMbapReader::Result::Skipped);
    ASSERT_EQ(fed.requests.size(), 1u);
    EXPECT_EQ(fed.requests[0].transaction, 7);
}

TEST(MbapReaderTest, ALengthOutsideOneMessageBreaksTheStream)
{
    struct Case {
        uint16_t length;
        bool broken;
    };
    for (const Case c :
        {Case{0, true}, Case{1, true}, Case{2, false}, Case{254, false}, Case{255, true}, Case{0xFFFF, true}}) {
        ByteArray header{0x00, 0x01, 0x00, 0x00, static_cast<uint8_t>(c.length >> 8), static_cast<uint8_t>(c.length)};
        TMbapReader reader;
        const Fed fed = FeedAll(reader, header, header.size());
        const bool broken = !fed.results.empty() && fed.results.back() == TMbapReader::Result::Broken;
        EXPECT_EQ(broken, c.broken) << "length " << c.length;
        EXPECT_LE(reader.Held(), 6u);
        if (broken) {
            const Fed after = FeedAll(reader, kRead, kRead.size());
            EXPECT_TRUE(after.requests.empty()) << "a broken stream stays broken";
        }
    }
}

TEST(MbapReaderTest, AnswerEchoesTransactionAndUnit)
{
    EXPECT_EQ(BuildMbapAnswer(0xBEEF, 17, ExceptionPdu(0x03, 0x0B)),
        (ByteArray{0xBE, 0xEF, 0x00, 0x00, 0x00, 0x03, 0x11, 0x83, 0x0B}));
}

} // namespace
