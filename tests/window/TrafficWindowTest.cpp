// The "Datenverkehr" window on a store fed by hand: filter, pause, clear, following the
// newest, error colours, the counters, and saving as text and CSV.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FormDriver.h"
#include "FrameObserver.h"
#include "QtApplication.h"
#include "Trace.h"
#include "Traffic.h"
#include "TrafficModel.h"
#include "TrafficWindow.h"

namespace {

class TrafficWindowTest : public ::testing::Test, protected FormDriver {
protected:
    QObject* Root() const override { return window.get(); }

    void SetUp() override
    {
        window = std::make_unique<TTrafficWindow>(trace);
        window->showError = [this](const QString& message) { errors.push_back(message); };
        window->chooseSaveFile = [this](QString& path, const QString& filter) {
            filters.push_back(filter);
            if (chosen.isEmpty())
                return false;
            path = chosen;
            return true;
        };
    }

    // One transaction: the request to `slave` and its answer with `outcome` 15 ms later.
    void Transaction(uint8_t slave, FrameOutcome outcome)
    {
        const ByteArray request{slave, 0x03, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00};
        FrameRecord f;
        f.tag = kIdentityTag;
        f.timeUs = now;
        f.slave = slave;
        f.function = 3;
        f.start = 1;
        f.quantity = 12;
        f.link = "/dev/ttyUSB0";
        f.bytes = request;
        traffic.OnFrame(f);
        const ByteArray answer = outcome == FrameOutcome::TimedOut ? ByteArray{} : ByteArray{slave, 0x03, 0x18};
        f.timeUs = now + 15000;
        f.direction = FrameDirection::Answer;
        f.outcome = outcome;
        f.bytes = answer;
        traffic.OnFrame(f);
        now += 40000;
    }
    // One Modbus/TCP transaction on `link`: the read of rows 0 to 4 and its answer, MBAP included.
    void TcpTransaction(uint8_t slave, const std::string& link)
    {
        const ByteArray request{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, slave, 0x03, 0x00, 0x01, 0x00, 0x0C};
        const ByteArray answer{0x00, 0x01, 0x00, 0x00, 0x00, 0x05, slave, 0x03, 0x02, 0x00, 0x01};
        FrameRecord f;
        f.tag = kIdentityTag;
        f.timeUs = now;
        f.overTcp = true;
        f.slave = slave;
        f.function = 3;
        f.start = 1;
        f.quantity = 12;
        f.link = link;
        f.bytes = request;
        traffic.OnFrame(f);
        f.timeUs = now + 15000;
        f.direction = FrameDirection::Answer;
        f.outcome = FrameOutcome::Ok;
        f.bytes = answer;
        traffic.OnFrame(f);
        now += 40000;
    }
    int Rows() { return window->Model().rowCount(); }
    QString Cell(int row, int column) { return window->Model().data(window->Model().index(row, column)).toString(); }

    static TTrace::Options RingOf(size_t frames)
    {
        TTrace::Options options;
        options.trafficCapacity = frames;
        return options;
    }
    // The identity read, tagged as the manager tags it.
    static constexpr FrameTag kIdentityTag{static_cast<int32_t>(JobCode::ReadIdentity), 0, 4};
    int64_t now = 0;
    TRegister registers;
    TTrace trace{registers, RingOf(40)};
    TTraffic& traffic = trace.Traffic();
    std::unique_ptr<TTrafficWindow> window;
    std::vector<QString> errors;
    std::vector<QString> filters;
    QString chosen;
    QTemporaryDir dir;
};

TEST_F(TrafficWindowTest, ShowsEveryFrameInOrderAndErrorsStandOutInColour)
{
    Transaction(2, FrameOutcome::Ok);
    Transaction(2, FrameOutcome::CrcError);
    window->show();
    EXPECT_EQ(window->windowTitle(), "Datenverkehr");
    ASSERT_EQ(Rows(), 4);
    EXPECT_EQ(Cell(0, TTraffic::Direction), "Anfrage");
    EXPECT_EQ(Cell(1, TTraffic::Outcome), "OK");
    EXPECT_EQ(Cell(3, TTraffic::Outcome), "CRC-Fehler");
    EXPECT_EQ(Cell(3, TTraffic::Bytes), "02 03 18");
    EXPECT_EQ(Cell(0, TTraffic::Meaning), QString::fromUtf8("Identität lesen"));
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QVariant colour = window->Model().data(window->Model().index(row, TTraffic::Outcome), Qt::ForegroundRole);
        EXPECT_EQ(colour.isValid(), row == 3);
        if (row == 3) {
            EXPECT_GT(colour.value<QBrush>().color().red(), 100);
            EXPECT_EQ(colour.value<QBrush>().color().green(), 0);
        }
    }
    EXPECT_EQ(window->Model().headerData(TTraffic::Outcome, Qt::Horizontal).toString(), "Ergebnis");
}

TEST_F(TrafficWindowTest, FilterShowsAllOnlyErrorsOrOneSlave)
{
    Transaction(2, FrameOutcome::Ok);
    Transaction(3, FrameOutcome::TimedOut);
    Transaction(2, FrameOutcome::Exception);
    Transaction(3, FrameOutcome::Ok);
    window->show();
    auto* filter = W<QComboBox>("FilterBox");
    auto* slave = W<QSpinBox>("SlaveBox");
    struct Case {
        int choice;
        int slave;
        std::vector<uint64_t> rows;
    };
    const Case cases[] = {
        {1, 2, {3, 5}},
        {2, 3, {2, 3, 6, 7}},
        {2, 2, {0, 1, 4, 5}},
        {2, 9, {}},
        {0, 9, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.choice) + " slave " + std::to_string(c.slave));
        slave->setValue(c.slave);
        filter->setCurrentIndex(c.choice);
        EXPECT_EQ(slave->isEnabled(), c.choice == 2);
        EXPECT_EQ(window->Model().Sequences(), c.rows);
    }
    // New frames are filtered as they come.
    filter->setCurrentIndex(1);
    Transaction(2, FrameOutcome::Cut);
    Transaction(2, FrameOutcome::Ok);
    window->Refresh();
    EXPECT_EQ(window->Model().Sequences(), (std::vector<uint64_t>{3, 5, 9}));
}

// The state a window remembers comes back as it was; what the boxes cannot take is left alone.
TEST_F(TrafficWindowTest, StateRestoresTheFilterAndSlaveThatFit)
{
    W<QComboBox>("FilterBox")->setCurrentIndex(2);
    W<QSpinBox>("SlaveBox")->setValue(7);
    const TTrafficWindow::State saved = window->SaveState();
    EXPECT_EQ(saved.filter, 2);
    EXPECT_EQ(saved.slave, 7);

    TTrafficWindow other(trace);
    other.RestoreState(saved);
    EXPECT_EQ(other.findChild<QComboBox*>("FilterBox")->currentIndex(), 2);
    EXPECT_EQ(other.findChild<QSpinBox*>("SlaveBox")->value(), 7);
    other.RestoreState({QByteArray(), 99, std::nullopt});
    other.RestoreState({QByteArray(), -1, 100000});
    EXPECT_EQ(other.findChild<QComboBox*>("FilterBox")->currentIndex(), 2);
    EXPECT_EQ(other.findChild<QSpinBox*>("SlaveBox")->value(), 7);
}

TEST_F(TrafficWindowTest, PauseHoldsTheTableWhileCaptureAndCountersGoOn)
{
    Transaction(2, FrameOutcome::Ok);
    window->show();
    ASSERT_EQ(Rows(), 2);
    W<QPushButton>("PauseButton")->setChecked(true);
    Transaction(2, FrameOutcome::Ok);
    window->Refresh();
    EXPECT_EQ(Rows(), 2);
    EXPECT_TRUE(W<QLabel>("CountersLabel")->text().contains("Anfragen: 2"));

    // Frames that fall out of the ring leave the held table too.
    for (int i = 0; i < 20; ++i)
        Transaction(2, FrameOutcome::Ok);
    window->Refresh();
    EXPECT_EQ(Rows(), 0);
    W<QPushButton>("PauseButton")->setChecked(false);
    EXPECT_EQ(Rows(), 40);
    EXPECT_EQ(window->Model().Sequences().front(), traffic.FirstSequence());
}

TEST_F(TrafficWindowTest, AFullRingDropsTheOldestRowsAndTheCountersSaySo)
{
    window->show();
    for (int i = 0; i < 25; ++i)
        Transaction(i % 2 == 0 ? 2 : 3, i == 24 ? FrameOutcome::TimedOut : FrameOutcome::Ok);
    window->Refresh();
    EXPECT_EQ(Rows(), 40);
    EXPECT_EQ(traffic.Dropped(), 10u);
    const QString counters = W<QLabel>("CountersLabel")->text();
    EXPECT_TRUE(counters.contains("Anfragen: 25")) << counters.toStdString();
    EXPECT_TRUE(counters.contains("Antworten OK: 24")) << counters.toStdString();
    EXPECT_TRUE(counters.contains(QString::fromUtf8("Zeitüberschreitungen: 1"))) << counters.toStdString();
    EXPECT_TRUE(counters.contains("min / Mittel / max: 15.0 / 15.0 / 15.0 ms")) << counters.toStdString();
    EXPECT_TRUE(counters.contains(QString::fromUtf8("Frames im Speicher: 40 von 40   Älteste verworfen: 10")))
        << counters.toStdString();

    W<QPushButton>("ClearButton")->click();
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(W<QLabel>("CountersLabel")->text().contains("Anfragen: 0"));
    Transaction(2, FrameOutcome::Ok);
    window->Refresh();
    EXPECT_EQ(Rows(), 2);
}

TEST_F(TrafficWindowTest, ShownAgainItHoldsWhatTheStoreKeepsNow)
{
    Transaction(2, FrameOutcome::Ok);
    window->show();
    ASSERT_EQ(Rows(), 2);
    window->hide();
    for (int i = 0; i < 30; ++i)
        Transaction(3, FrameOutcome::Ok);
    EXPECT_EQ(Rows(), 2) << "a hidden monitor does not follow";
    window->show();
    std::vector<uint64_t> kept;
    for (uint64_t s = traffic.FirstSequence(); s < traffic.EndSequence(); ++s)
        kept.push_back(s);
    EXPECT_EQ(window->Model().Sequences(), kept);
    EXPECT_EQ(Cell(0, TTraffic::Slave), "3");
}

TEST_F(TrafficWindowTest, FollowsTheNewestRowOnlyWhenAsked)
{
    TTrace bigTrace{registers};
    TTraffic& big = bigTrace.Traffic();
    TTrafficWindow monitor(bigTrace);
    monitor.resize(800, 300);
    monitor.show();
    auto* table = monitor.findChild<QTableView*>("TrafficTable");
    auto* follow = monitor.findChild<QCheckBox*>("FollowBox");
    ASSERT_TRUE(table && follow);
    auto feed = [&big](int n) {
        const ByteArray bytes{2, 3, 0, 1, 0, 12, 0, 0};
        for (int i = 0; i < n; ++i) {
            FrameRecord f;
            f.slave = 2;
            f.bytes = bytes;
            big.OnFrame(f);
        }
    };
    ASSERT_TRUE(follow->isChecked());
    feed(500);
    monitor.Refresh();
    QScrollBar* bar = table->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    follow->setChecked(false);
    bar->setValue(10);
    feed(500);
    monitor.Refresh();
    EXPECT_EQ(bar->value(), 10);
    follow->setChecked(true);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(TrafficWindowTest, SavesTheShownRowsAsTextAndCsvAndReportsAPlaceThatCannotBeWritten)
{
    Transaction(2, FrameOutcome::Ok);
    Transaction(3, FrameOutcome::CrcError);
    window->show();
    W<QComboBox>("FilterBox")->setCurrentIndex(1); // only the CRC error
    const std::vector<uint64_t> shown = window->Model().Sequences();
    ASSERT_EQ(shown, std::vector<uint64_t>{3});

    struct Case {
        const char* button;
        const char* filter;
        std::string expected;
    };
    const Case cases[] = {
        {"SaveTextButton", "Textdateien (*.txt)", traffic.ExportText(shown)},
        {"SaveCsvButton", "CSV-Dateien (*.csv)", traffic.ExportCsv(shown)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        filters.clear();
        errors.clear();
        chosen = dir.path() + "/traffic-" + c.button;
        W<QPushButton>(c.button)->click();
        ASSERT_EQ(filters, std::vector<QString>{QString::fromLatin1(c.filter)});
        EXPECT_TRUE(errors.empty());
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_EQ(content.toStdString(), c.expected);
        EXPECT_TRUE(QString::fromUtf8(content).contains("CRC-Fehler"));
        EXPECT_FALSE(QString::fromUtf8(content).contains(";OK;"));

        // Into a folder that does not exist: an error naming the path, the rows stay.
        chosen = dir.path() + "/no/such/folder/traffic.txt";
        W<QPushButton>(c.button)->click();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].contains(chosen)) << errors[0].toStdString();
        EXPECT_EQ(window->Model().Sequences(), shown);
        EXPECT_EQ(traffic.Size(), 4u);
    }

    // A cancelled dialog writes nothing and shows nothing.
    chosen.clear();
    errors.clear();
    W<QPushButton>("SaveCsvButton")->click();
    EXPECT_TRUE(errors.empty());
}

// One packet of a pcap file of link type Ethernet: its IPv4 and TCP ends and the TCP payload.
struct TcpPacket {
    std::string from; // "a.b.c.d:port"
    std::string to;
    ByteArray payload;
    bool operator==(const TcpPacket&) const = default;
};

void PrintTo(const TcpPacket& p, std::ostream* os)
{
    *os << p.from << " -> " << p.to << " (" << p.payload.size() << " bytes)";
}

// Reads the packets back byte by byte: 24-byte file header, then per packet 16 bytes of record
// header, 14 of Ethernet, 20 of IPv4 (addresses at 12 and 16) and 20 of TCP (ports at 0 and 2).
bool ReadTcpPcap(const QString& path, std::vector<TcpPacket>& packets)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    auto u8 = [&](qsizetype at) { return static_cast<uint8_t>(all[at]); };
    auto le32 = [&](qsizetype at) { return u8(at) | u8(at + 1) << 8 | u8(at + 2) << 16 | uint32_t{u8(at + 3)} << 24; };
    auto end = [&](qsizetype ip, qsizetype tcp) {
        return std::to_string(u8(ip)) + "." + std::to_string(u8(ip + 1)) + "." + std::to_string(u8(ip + 2)) + "."
            + std::to_string(u8(ip + 3)) + ":" + std::to_string(u8(tcp) << 8 | u8(tcp + 1));
    };
    if (all.size() < 24 || le32(20) != 1)
        return false;
    for (qsizetype at = 24; at < all.size();) {
        if (at + 16 > all.size())
            return false;
        const qsizetype length = le32(at + 8);
        const qsizetype frame = at + 16;
        const qsizetype ip = frame + 14;
        const qsizetype tcp = ip + 20;
        if (length < 54 || frame + length > all.size())
            return false;
        packets.push_back(TcpPacket{
            end(ip + 12, tcp), end(ip + 16, tcp + 2), ByteArray(all.begin() + tcp + 20, all.begin() + frame + length)});
        at = frame + length;
    }
    return true;
}

// "Als pcap speichern..." for TCP traffic: each packet between the connection's own ends (or
// the link name's host and port when those are not known), only the frames of the newest
// frame's kind with a note of those left out, and an error for nothing to save or a file that
// cannot be written.
TEST_F(TrafficWindowTest, SavesTcpTrafficAsPcapBetweenTheConnectionsEnds)
{
    const ByteArray request{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x02, 0x03, 0x00, 0x01, 0x00, 0x0C};
    const ByteArray answer{0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x02, 0x03, 0x02, 0x00, 0x01};
    auto exchange = [&](const std::string& client, const std::string& server) {
        return std::vector<TcpPacket>{{client, server, request}, {server, client, answer}};
    };
    auto twice = [](std::vector<TcpPacket> a, const std::vector<TcpPacket>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::function<void()> traffic; // fills the store
        bool endsKnown; // the window knows the connection's local and peer address
        QString path; // empty: the test's file
        std::vector<TcpPacket> packets;
        const char* error; // the start of the error shown; nullptr: none
        const char* information;
    };
    const Case cases[] = {
        {"ends of the connection", [&] { TcpTransaction(2, "10.0.0.7:8899"); }, true, {},
            exchange("10.0.0.2:40123", "10.0.0.7:8899"), nullptr, nullptr},
        {"ends unknown: the link name stands in", [&] { TcpTransaction(2, "10.0.0.7:8899"); }, false, {},
            exchange("127.0.0.1:49152", "10.0.0.7:8899"), nullptr, nullptr},
        {"two connections, each with its ends",
            [&] {
                TcpTransaction(2, "10.0.0.7:8899");
                TcpTransaction(2, "10.0.0.8:502");
            },
            true, {}, twice(exchange("10.0.0.2:40123", "10.0.0.7:8899"), exchange("10.0.0.2:40124", "10.0.0.8:502")),
            nullptr, nullptr},
        {"RTU frames before are left out",
            [&] {
                Transaction(2, FrameOutcome::Ok);
                TcpTransaction(2, "10.0.0.7:8899");
            },
            true, {}, exchange("10.0.0.2:40123", "10.0.0.7:8899"), nullptr,
            "2 Frames gespeichert; 2 Frames der anderen Verbindungsart (RTU) sind nicht in der Datei, weil ein "
            "Mitschnitt nur eine Art enthält."},
        {"no frames", [] {}, true, {}, {}, "Keine Frames mit Bytes zum Speichern.", nullptr},
        {"only an answer that never came",
            [&] {
                FrameRecord f;
                f.overTcp = true;
                f.direction = FrameDirection::Answer;
                f.outcome = FrameOutcome::TimedOut;
                f.link = "10.0.0.7:8899";
                traffic.OnFrame(f);
            },
            true, {}, {}, "Keine Frames mit Bytes zum Speichern.", nullptr},
        {"a folder that does not exist", [&] { TcpTransaction(2, "10.0.0.7:8899"); }, true,
            dir.path() + "/no/such/folder/x.pcap", {}, "Die Datei \"", nullptr},
        {"a full disk", [&] { TcpTransaction(2, "10.0.0.7:8899"); }, true, "/dev/full", {}, "Die Datei \"/dev/full\"",
            nullptr},
    };
    std::vector<QString> informations;
    window->showInformation = [&](const QString& message) { informations.push_back(message); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef _WIN32
        if (c.path == "/dev/full")
            continue; // a Linux device; Windows has no full disk to stand in
#endif
        traffic.Clear();
        errors.clear();
        informations.clear();
        window->tcpEndpoints = [&c](const std::string& link, QString& local, QString& peer) {
            if (!c.endsKnown)
                return false;
            local = link == "10.0.0.8:502" ? "10.0.0.2:40124" : "10.0.0.2:40123";
            peer = QString::fromStdString(link);
            return true;
        };
        c.traffic();
        window->Refresh();
        chosen = c.path.isEmpty() ? dir.path() + "/traffic.pcap" : c.path;
        QFile::remove(dir.path() + "/traffic.pcap");
        W<QPushButton>("SavePcapButton")->click();
        if (c.error != nullptr) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(c.error))) << errors[0].toStdString();
            EXPECT_FALSE(QFile::exists(dir.path() + "/traffic.pcap"));
            continue;
        }
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
        std::vector<TcpPacket> packets;
        ASSERT_TRUE(ReadTcpPcap(chosen, packets));
        EXPECT_EQ(packets, c.packets);
        EXPECT_EQ(informations,
            c.information != nullptr ? std::vector<QString>{QString::fromUtf8(c.information)} : std::vector<QString>{});
    }
}

} // namespace
