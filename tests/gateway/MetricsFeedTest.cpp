#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "Catalog.h"
#include "Frames.h"
#include "MetricsFeed.h"
#include "Register.h"
#include "RegisterBytes.h"

namespace {

constexpr uint8_t kUnit = 2;
constexpr uint8_t kRead = 3;
constexpr uint8_t kWriteOne = 6;
constexpr uint8_t kWriteMany = 16;
constexpr int kFirstStatusRow = 5;
constexpr int kLastStatusRow = 43;
constexpr int kModbusCurrentRow = 35;
constexpr int64_t kSecond = 1'000'000;

std::map<int, uint32_t> rowValues;
uint32_t ValueOf(int row)
{
    const auto found = rowValues.find(row);
    return found != rowValues.end() ? found->second : 0;
}

uint16_t StartOf(int row)
{
    return TRegister::AddressOf(row);
}
uint16_t QuantityOf(int first, int last)
{
    return static_cast<uint16_t>((TRegister::EndAddressOf(last) - TRegister::AddressOf(first)) / 2);
}

ByteArray ReadRequest(uint8_t unit, uint16_t start, uint16_t quantity)
{
    return WithCrc({unit, kRead, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start),
        static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity)});
}

ByteArray ReadAnswer(uint8_t unit, const ByteArray& data)
{
    ByteArray frame{unit, kRead, static_cast<uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    return WithCrc(frame);
}

FrameRecord Frame(FrameDirection direction, FrameOutcome outcome, uint8_t function, uint16_t start, uint16_t quantity,
    const ByteArray& bytes, int64_t timeUs, uint8_t code = 0, uint8_t unit = kUnit)
{
    FrameRecord frame;
    frame.timeUs = timeUs;
    frame.direction = direction;
    frame.outcome = outcome;
    frame.exceptionCode = code;
    frame.slave = unit;
    frame.function = function;
    frame.start = start;
    frame.quantity = quantity;
    frame.link = "bus";
    frame.bytes = bytes;
    return frame;
}

bool Has(const std::string& text, const std::string& line)
{
    return text.find("\n" + line + "\n") != std::string::npos;
}

class MetricsFeedTest : public testing::Test {
protected:
    void SetUp() override { rowValues = {{5, 0}, {6, 1}, {8, 2}, {10, 31}, {15, 16000}, {17, 32}, {35, 12000}}; }

    void Send(FrameDirection direction, FrameOutcome outcome, uint8_t function, uint16_t start, uint16_t quantity,
        const ByteArray& bytes, int64_t timeUs, uint8_t code = 0, uint8_t unit = kUnit)
    {
        feed.OnFrame(Frame(direction, outcome, function, start, quantity, bytes, timeUs, code, unit));
    }

    // A read and its answer as the engine reports them.
    void Read(uint16_t start, uint16_t quantity, const ByteArray& answer, int64_t timeUs,
        FrameOutcome outcome = FrameOutcome::Ok)
    {
        const ByteArray request = ReadRequest(kUnit, start, quantity);
        Send(FrameDirection::Request, FrameOutcome::Sent, kRead, start, quantity, request, timeUs);
        Send(FrameDirection::Answer, outcome, kRead, start, quantity, answer, timeUs + 20'000);
    }

    void ReadStatus(int64_t timeUs)
    {
        Read(StartOf(kFirstStatusRow), QuantityOf(kFirstStatusRow, kLastStatusRow),
            ReadAnswer(kUnit, RowBytes(kFirstStatusRow, kLastStatusRow, ValueOf)), timeUs);
    }

    std::string Text(int64_t nowUs) const { return RenderMetricsText(registry.Snapshot(), nowUs); }

    TMetricsRegistry registry;
    TMetricsFeed feed{registry, {19200, 11}};
};

TEST_F(MetricsFeedTest, AnswersBringStatusAndIdentityAndUnreadValuesStayAbsent)
{
    Read(0x0001, 0x000C, kReadResponse, 0);
    std::string text = Text(kSecond);
    EXPECT_TRUE(Has(text,
        "kmm_controller_info{unit=\"2\",product=\"EV Ampliva Ladesteuerung\",software_version=\"101\","
        "serial_number=\"4556412D303030303030303132333435\"} 1"))
        << text;
    EXPECT_EQ(text.find("kmm_controller_fault_state{"), std::string::npos);
    EXPECT_EQ(text.find("kmm_controller_value_age_seconds{"), std::string::npos);

    ReadStatus(kSecond);
    text = Text(3 * kSecond);
    const char* lines[] = {
        "kmm_controller_fault_state{unit=\"2\"} 0",
        "kmm_controller_plug_state{unit=\"2\"} 1",
        "kmm_controller_charge_state{unit=\"2\"} 2",
        "kmm_controller_temperature_celsius{unit=\"2\"} 31",
        "kmm_controller_charge_current_amperes{unit=\"2\"} 16",
        "kmm_controller_temperature_current_limit_amperes{unit=\"2\"} 32",
        "kmm_controller_modbus_current_amperes{unit=\"2\"} 12",
        "kmm_controller_value_age_seconds{unit=\"2\",value=\"modbus_current\"} 1.98",
        "kmm_bus_requests_total{unit=\"2\",function=\"3\"} 2",
        "kmm_bus_answers_total{unit=\"2\",function=\"3\"} 2",
        "kmm_bus_answer_seconds_count{unit=\"2\"} 2",
        "kmm_bus_answer_seconds_bucket{unit=\"2\",le=\"0.01\"} 0",
        "kmm_bus_answer_seconds_bucket{unit=\"2\",le=\"0.02\"} 2",
    };
    for (const char* line : lines)
        EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
    EXPECT_EQ(feed.LastStatusUs(kUnit), kSecond + 20'000);
}

TEST_F(MetricsFeedTest, SilentUnitKeepsItsValuesWithTheirAgeAndCountsTimeouts)
{
    ReadStatus(0);
    const ByteArray none;
    for (int i = 1; i <= 3; ++i)
        Read(StartOf(kFirstStatusRow), QuantityOf(kFirstStatusRow, kLastStatusRow), none, i * 10 * kSecond,
            FrameOutcome::TimedOut);
    const std::string text = Text(60 * kSecond + 20'000);
    EXPECT_TRUE(Has(text, "kmm_bus_timeouts_total{unit=\"2\"} 3")) << text;
    EXPECT_TRUE(Has(text, "kmm_controller_charge_current_amperes{unit=\"2\"} 16")) << text;
    EXPECT_TRUE(Has(text, "kmm_controller_value_age_seconds{unit=\"2\",value=\"charge_current\"} 60")) << text;
    EXPECT_EQ(feed.LastStatusUs(kUnit), 20'000);
}

TEST_F(MetricsFeedTest, ConfirmedWriteSetsTheValueAndARefusedOneDoesNot)
{
    const uint16_t at = StartOf(kModbusCurrentRow);
    const uint8_t high = static_cast<uint8_t>(at >> 8);
    const uint8_t low = static_cast<uint8_t>(at);
    const ByteArray writeMany = WithCrc({kUnit, kWriteMany, high, low, 0x00, 0x01, 0x02, 0x17, 0x70}); // 6000 mA
    const ByteArray writeOne = WithCrc({kUnit, kWriteOne, high, low, 0x1B, 0x58}); // 7000 mA
    const struct {
        uint8_t function;
        const ByteArray& request;
        uint16_t quantity; // as the engine reports it: a single write's value
        FrameOutcome outcome;
        ByteArray reply;
        const char* expected;
    } cases[] = {
        {kWriteMany, writeMany, 1, FrameOutcome::Ok, WithCrc({kUnit, kWriteMany, high, low, 0x00, 0x01}),
            "kmm_controller_modbus_current_amperes{unit=\"2\"} 6"},
        {kWriteOne, writeOne, 0x1B58, FrameOutcome::Ok, writeOne,
            "kmm_controller_modbus_current_amperes{unit=\"2\"} 7"},
        {kWriteMany, writeMany, 1, FrameOutcome::Exception, WithCrc({kUnit, kWriteMany | 0x80, 0x02}),
            "kmm_controller_modbus_current_amperes{unit=\"2\"} 12"},
        {kWriteMany, writeMany, 1, FrameOutcome::TimedOut, {}, "kmm_controller_modbus_current_amperes{unit=\"2\"} 12"},
    };
    for (const auto& c : cases) {
        TMetricsRegistry local;
        TMetricsFeed writes(local, {});
        const uint16_t start = StartOf(kFirstStatusRow);
        const uint16_t quantity = QuantityOf(kFirstStatusRow, kLastStatusRow);
        const ByteArray request = ReadRequest(kUnit, start, quantity);
        const ByteArray answer = ReadAnswer(kUnit, RowBytes(kFirstStatusRow, kLastStatusRow, ValueOf));
        writes.OnFrame(Frame(FrameDirection::Request, FrameOutcome::Sent, kRead, start, quantity, request, 0));
        writes.OnFrame(Frame(FrameDirection::Answer, FrameOutcome::Ok, kRead, start, quantity, answer, 10'000));
        writes.OnFrame(
            Frame(FrameDirection::Request, FrameOutcome::Sent, c.function, at, c.quantity, c.request, kSecond));
        const uint8_t code = c.outcome == FrameOutcome::Exception ? 2 : 0;
        writes.OnFrame(
            Frame(FrameDirection::Answer, c.outcome, c.function, at, c.quantity, c.reply, kSecond + 10'000, code));
        const std::string text = RenderMetricsText(local.Snapshot(), 2 * kSecond);
        EXPECT_TRUE(Has(text, c.expected)) << c.expected << "\n" << text;
        if (code != 0) {
            EXPECT_TRUE(Has(text, "kmm_bus_exceptions_total{unit=\"2\",function=\"16\",code=\"2\"} 1")) << text;
        }
    }
}

TEST_F(MetricsFeedTest, CountsBytesAndTimeOnTheWire)
{
    Read(0x0001, 0x000C, kReadResponse, 0);
    const std::string text = Text(kSecond);
    EXPECT_TRUE(Has(text, "kmm_bus_bytes_total{direction=\"sent\"} 8")) << text;
    EXPECT_TRUE(Has(text, "kmm_bus_bytes_total{direction=\"received\"} 29")) << text;
    double wire = 0;
    const MetricsSnapshot snapshot = registry.Snapshot();
    for (const MetricFamily& family : snapshot) {
        if (family.name == "kmm_bus_wire_seconds_total")
            wire = family.series.begin()->second.value;
    }
    EXPECT_DOUBLE_EQ(wire, 37.0 * 11 / 19200);
}

// Every label value a scrape can show: numbers, hex digits, catalog keys and texts, a few fixed words.
bool AllowedLabelValue(const std::string& value)
{
    static const std::set<std::string> allowed = [] {
        std::set<std::string> words{
            "", "sent", "received", "wrong_unit", "wrong_function", "wrong_length", "cut", "rejected", "other", "+Inf"};
        for (const CatalogEntry& entry : Catalog()) {
            words.insert(entry.key);
            for (const TextList* list : {entry.texts, entry.basicTexts}) {
                for (int32_t i = 0; list != nullptr && i < list->count; ++i)
                    words.insert(list->texts[i]);
            }
        }
        return words;
    }();
    static const std::regex number("[0-9]+(\\.[0-9]+)?|[0-9A-F]+");
    return allowed.count(value) > 0 || std::regex_match(value, number);
}

TEST_F(MetricsFeedTest, HostileAnswersShowNoLabelValueFromTheWire)
{
    const ByteArray quoteAndNewline{'"', '}', '\n', '#', ' ', 'x', '=', '"', '\\', 0xFF, 0xC3, 0x28, 0, 1, 2, 3};
    const struct {
        const char* what;
        uint16_t start;
        uint16_t quantity;
        ByteArray data;
    } cases[] = {
        {"serial bytes with quotes, line feeds and broken UTF-8", StartOf(0), QuantityOf(0, 4),
            Join({{0x00, 0x01, 0xA7, 0xC9, 0x00, 0x01, 0x00, 0x65}, quoteAndNewline})},
        {"product type and version out of every list", StartOf(0), QuantityOf(0, 4),
            Join({{0x00, 0x01, 0xA7, 0xC9, 0xFF, 0xFF, 0xFF, 0xFF}, quoteAndNewline})},
        {"status codes beyond their texts", StartOf(kFirstStatusRow), QuantityOf(kFirstStatusRow, kLastStatusRow),
            ByteArray(2u * QuantityOf(kFirstStatusRow, kLastStatusRow), 0xEE)},
        {"a range that starts inside the serial number", static_cast<uint16_t>(StartOf(4) + 3), 4,
            {'"', '\n', '\\', 'a', 'b', 'c', 'd', 'e'}},
        {"addresses outside the register map", 900, 3, {'"', '\n', '\\', 'a', 'b', 'c'}},
    };
    int64_t t = 0;
    for (const auto& c : cases) {
        Read(c.start, c.quantity, ReadAnswer(kUnit, c.data), t += kSecond);
        // A wrong byte count, and a function and an exception code no controller knows.
        Read(c.start, c.quantity, ReadAnswer(kUnit, ByteArray(c.data.begin(), c.data.end() - 1)), t += kSecond,
            FrameOutcome::WrongLength);
        Send(FrameDirection::Request, FrameOutcome::Sent, 0x41, c.start, c.quantity, c.data, t += kSecond, 0, 247);
        Send(FrameDirection::Answer, FrameOutcome::Exception, 0x41, c.start, c.quantity, {247, 0xC1, 0xFF}, t, 0xFF,
            247);
    }
    const std::string text = Text(t);
    static const std::regex label("([a-z_]+)=\"((?:[^\"\\\\]|\\\\.)*)\"");
    int values = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), label); it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE(AllowedLabelValue((*it)[2])) << (*it)[1] << "=\"" << (*it)[2] << "\"";
        ++values;
    }
    EXPECT_GT(values, 20);
    EXPECT_TRUE(Has(text,
        "kmm_controller_info{unit=\"2\",product=\"65535\",software_version=\"65535\","
        "serial_number=\"227D0A2320783D225CFFC32800010203\"} 1"))
        << text;
    EXPECT_TRUE(Has(text, "kmm_controller_fault_state{unit=\"2\"} 61166")) << text;
    EXPECT_TRUE(Has(text, "kmm_bus_invalid_answers_total{unit=\"2\",reason=\"wrong_length\"} 5")) << text;
    // Every line is a comment, or a name with labels and a number.
    static const std::regex sample("[a-z_]+(\\{[^\n]*\\})? [-+0-9.e]+|[-+]Inf|NaN");
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        ASSERT_NE(end, std::string::npos);
        const std::string one = text.substr(from, end - from);
        if (one.rfind("# ", 0) != 0) {
            EXPECT_TRUE(std::regex_match(one, sample)) << one;
        }
        from = end + 1;
    }
}

} // namespace
