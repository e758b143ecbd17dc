#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Crc16.h"
#include "ModbusPdu.h"

namespace {

using Told = PduLength::Told;

struct LengthCase {
    const char* what;
    bool request;
    std::vector<uint8_t> pdu; // a whole PDU, function code first
    size_t toldAfter; // how many of its bytes tell its length
};

// Unless noted otherwise, the request and answer examples of the MODBUS Application Protocol
// V1.1b3, section 6 (one per function) and section 7 (the exception example).
const LengthCase kLengthCases[] = {
    {"01 request", true, {0x01, 0x00, 0x13, 0x00, 0x13}, 1},
    {"01 answer", false, {0x01, 0x03, 0xCD, 0x6B, 0x05}, 2},
    {"02 request", true, {0x02, 0x00, 0xC4, 0x00, 0x16}, 1},
    {"02 answer", false, {0x02, 0x03, 0xAC, 0xDB, 0x35}, 2},
    {"03 request", true, {0x03, 0x00, 0x6B, 0x00, 0x03}, 1},
    {"03 answer", false, {0x03, 0x06, 0x02, 0x2B, 0x00, 0x00, 0x00, 0x64}, 2},
    {"04 request", true, {0x04, 0x00, 0x08, 0x00, 0x01}, 1},
    {"04 answer", false, {0x04, 0x02, 0x00, 0x0A}, 2},
    {"05 request", true, {0x05, 0x00, 0xAC, 0xFF, 0x00}, 1},
    {"05 answer", false, {0x05, 0x00, 0xAC, 0xFF, 0x00}, 1},
    {"06 request", true, {0x06, 0x00, 0x01, 0x00, 0x03}, 1},
    {"06 answer", false, {0x06, 0x00, 0x01, 0x00, 0x03}, 1},
    {"15 request", true, {0x0F, 0x00, 0x13, 0x00, 0x0A, 0x02, 0xCD, 0x01}, 6},
    {"15 answer", false, {0x0F, 0x00, 0x13, 0x00, 0x0A}, 1},
    {"16 request", true, {0x10, 0x00, 0x01, 0x00, 0x02, 0x04, 0x00, 0x0A, 0x01, 0x02}, 6},
    {"16 answer", false, {0x10, 0x00, 0x01, 0x00, 0x02}, 1},
    {"23 request", true,
        {0x17, 0x00, 0x03, 0x00, 0x06, 0x00, 0x0E, 0x00, 0x03, 0x06, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}, 10},
    {"23 answer", false, {0x17, 0x0C, 0x00, 0xFE, 0x0A, 0xCD, 0x00, 0x01, 0x00, 0x03, 0x00, 0x0D, 0x00, 0xFF}, 2},
    {"43/14 request", true, {0x2B, 0x0E, 0x01, 0x00}, 2},
    // The example's objects "Company identification", "Product code XX" and "V2.11", each behind
    // its id and its true length (22, 15 and 5 bytes).
    {"43/14 answer", false,
        {0x2B, 0x0E, 0x01, 0x01, 0x00, 0x00, 0x03, 0x00, 0x16, 0x43, 0x6F, 0x6D, 0x70, 0x61, 0x6E, 0x79, 0x20, 0x69,
            0x64, 0x65, 0x6E, 0x74, 0x69, 0x66, 0x69, 0x63, 0x61, 0x74, 0x69, 0x6F, 0x6E, 0x01, 0x0F, 0x50, 0x72, 0x6F,
            0x64, 0x75, 0x63, 0x74, 0x20, 0x63, 0x6F, 0x64, 0x65, 0x20, 0x58, 0x58, 0x02, 0x05, 0x56, 0x32, 0x2E, 0x31,
            0x31},
        50},
    {"exception answer", false, {0x81, 0x02}, 1},
    // Made up here: a device identification answer that lists no objects.
    {"43/14 answer without objects", false, {0x2B, 0x0E, 0x04, 0x01, 0x00, 0x00, 0x00}, 7},
};

PduLength LengthOf(const LengthCase& c, size_t size)
{
    return c.request ? RequestPduLength(c.pdu.data(), size) : AnswerPduLength(c.pdu.data(), size);
}

// Every prefix too short to hold the telling field asks for more; from there on the whole length is known.
TEST(ModbusPduTest, LengthRulesTellEachExampleItsLengthAsSoonAsItsBytesSay)
{
    for (const LengthCase& c : kLengthCases) {
        SCOPED_TRACE(c.what);
        for (size_t size = 0; size <= c.pdu.size(); ++size) {
            SCOPED_TRACE(size);
            const PduLength length = LengthOf(c, size);
            if (size < c.toldAfter) {
                EXPECT_EQ(length.told, Told::NeedMore);
            } else {
                EXPECT_EQ(length.told, Told::Known);
                EXPECT_EQ(length.bytes, c.pdu.size());
            }
        }
    }
}

// The answer's length follows from the request alone for every function but 43/14.
TEST(ModbusPduTest, AnswerLengthFollowsFromTheRequest)
{
    size_t pairs = 0;
    for (size_t i = 0; i + 1 < std::size(kLengthCases); ++i) {
        const LengthCase& request = kLengthCases[i];
        const LengthCase& answer = kLengthCases[i + 1];
        if (!request.request || answer.request)
            continue;
        ++pairs;
        SCOPED_TRACE(request.what);
        const uint8_t function = request.pdu[0];
        // A 43/14 request is 4 bytes and has no quantity.
        const uint16_t quantity
            = IsSingleWrite(function) || request.pdu.size() < 5 ? 1 : PduWord(request.pdu.data(), 3);
        EXPECT_EQ(AnswerPduLengthFor(function, quantity), function == kEncapsulatedInterface ? 0 : answer.pdu.size());
    }
}

TEST(ModbusPduTest, FunctionsWithoutARuleAreTold)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> pdu;
        Told request;
        Told answer;
    };
    const Case cases[] = {
        {"nothing yet", {}, Told::NeedMore, Told::NeedMore},
        {"function 43 before its MEI type", {0x2B}, Told::NeedMore, Told::NeedMore},
        {"43 with the CANopen MEI type", {0x2B, 0x0D, 0x00, 0x00}, Told::None, Told::None},
        {"function 7", {0x07}, Told::None, Told::None},
        {"function 0", {0x00, 0x01}, Told::None, Told::None},
        {"exception flag is no request", {0x83, 0x02}, Told::None, Told::Known},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RequestPduLength(c.pdu.data(), c.pdu.size()).told, c.request);
        EXPECT_EQ(AnswerPduLength(c.pdu.data(), c.pdu.size()).told, c.answer);
    }
}

TEST(ModbusPduTest, OnlyTheDefinedExceptionCodesHaveNames)
{
    const std::vector<uint8_t> defined{1, 2, 3, 4, 5, 6, 8, 10, 11};
    for (unsigned code = 0; code < 256; ++code) {
        const bool named = std::find(defined.begin(), defined.end(), code) != defined.end();
        EXPECT_EQ(IsModbusException(static_cast<uint8_t>(code)), named) << code;
        EXPECT_EQ(std::string(ModbusExceptionName(static_cast<uint8_t>(code))).empty(), !named) << code;
    }
    EXPECT_STREQ(ModbusExceptionName(kGatewayTargetFailed), "Gateway Target Device Failed to Respond");
}

// Stepping byte by byte from the start value gives, after every byte, the CRC of the frame so far.
TEST(ModbusPduTest, IncrementalCrcMatchesTheWholeFrameCrc)
{
    const std::string check = "123456789";
    const std::vector<std::vector<uint8_t>> frames{
        {check.begin(), check.end()},
        {0x02, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x14, 0x3C}, // a read request and its CRC
        {0x11, 0x10, 0x00, 0x01, 0x00, 0x02, 0x04, 0x00, 0x0A, 0x01, 0x02},
        {0xFF, 0x00, 0x80, 0x7F},
    };
    for (const std::vector<uint8_t>& frame : frames) {
        uint16_t crc = TCRC16::kInitial;
        EXPECT_EQ(crc, TCRC16::Compute(frame.data(), 0));
        for (size_t n = 1; n <= frame.size(); ++n) {
            crc = TCRC16::Step(crc, frame[n - 1]);
            EXPECT_EQ(crc, TCRC16::Compute(frame.data(), n)) << n;
        }
    }
    uint16_t crc = TCRC16::kInitial;
    for (char c : check)
        crc = TCRC16::Step(crc, static_cast<uint8_t>(c));
    EXPECT_EQ(crc, 0x4B37);
}

} // namespace
