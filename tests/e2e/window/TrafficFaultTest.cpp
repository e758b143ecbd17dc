// The traffic monitor against the controller simulator's fault switches, over loopback TCP
// and a socat pseudo-terminal: every request and answer the simulator logged appears with
// the same bytes and the outcome its fault gives, and the monitor's counters agree with
// the simulator's log.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "FormDriver.h"
#include "HeldAnswerRelay.h"
#include "LinkName.h"
#include "Manager.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "Traffic.h"
#include "TrafficModel.h"
#include "TrafficWindow.h"
#include "Unit1.h"

using enum JobCode;

namespace {

using Link = TSimHarness::Link;

constexpr size_t kTcpHeader = 6;

// One request from the simulator's traffic log with the answer it sent, if any.
struct SimExchange {
    ByteArray request;
    bool answered = false;
    ByteArray answer;
    std::string remark;
};

std::vector<SimExchange> ReadSimLog(const QString& path)
{
    std::vector<SimExchange> exchanges;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return exchanges;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 3 || (words[1] != "RX" && words[1] != "TX"))
            continue;
        ByteArray bytes;
        qsizetype k = 2;
        for (; k < words.size() && words[k].size() == 2 && !words[k].startsWith('('); ++k)
            bytes.push_back(static_cast<uint8_t>(words[k].toUInt(nullptr, 16)));
        if (words[1] == "RX") {
            exchanges.push_back({bytes, false, {}, {}});
        } else if (!exchanges.empty()) {
            exchanges.back().answered = true;
            exchanges.back().answer = bytes;
            exchanges.back().remark = line.mid(line.indexOf('(')).toStdString();
        }
    }
    return exchanges;
}

// The outcome the monitor must give an answer the simulator sent (or did not send).
FrameOutcome Expected(const SimExchange& e, bool overTcp)
{
    if (!e.answered)
        return FrameOutcome::TimedOut;
    if (e.remark.find("corrupted") != std::string::npos)
        return overTcp ? FrameOutcome::WrongSlave : FrameOutcome::CrcError;
    if (e.remark.find("answered as slave") != std::string::npos)
        return FrameOutcome::WrongSlave;
    const size_t at = overTcp ? kTcpHeader + 1 : 1;
    if (e.answer.size() > at && (e.answer[at] & 0x80) != 0)
        return FrameOutcome::Exception;
    return FrameOutcome::Ok;
}

struct FaultCase {
    const char* name;
    QStringList options;
    FrameOutcome rtu; // the outcome the fault must show at least once
    FrameOutcome tcp;
    int pollMs; // long enough for the fault to show: a block read times out after 150 ticks
    int heldTicks = 0; // answers split by a relay that holds the second half this many window ticks
};

const FaultCase kFaults[] = {
    {"bad CRC", {"--bad-crc-every", "3"}, FrameOutcome::CrcError, FrameOutcome::WrongSlave, 1500},
    {"exception", {"--exception-every", "3"}, FrameOutcome::Exception, FrameOutcome::Exception, 1500},
    {"another slave", {"--answer-as", "7"}, FrameOutcome::WrongSlave, FrameOutcome::WrongSlave, 1500},
    {"silence after identity and status", {"--silent-after", "2"}, FrameOutcome::TimedOut, FrameOutcome::TimedOut,
        3000},
    {"answer split for 6 ticks", {}, FrameOutcome::Cut, FrameOutcome::Cut, 1500, 6},
};

class TrafficFaultTest : public testing::TestWithParam<Link>, protected FormDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void TearDown() override
    {
        if (HasFailure()) {
            QFile file(sim.TrafficLogPath());
            if (file.open(QIODevice::ReadOnly | QIODevice::Text))
                std::cerr << "simulator traffic:\n" << file.readAll().right(4000).toStdString();
        }
        relay.reset();
        form.reset();
        sim.Stop();
    }

    bool RunUntil(const std::function<bool()>& done, int timeoutMs)
    {
        return RunTicks([] {}, done, timeoutMs);
    }

    // A fresh window and simulator; the controller at address 2 picked from a known list
    // (no scan), the monitor open and following. With `heldTicks` the window reaches the
    // simulator through a relay that splits each answer for that many of its ticks.
    void Start(const QStringList& options, int heldTicks = 0)
    {
        relay.reset();
        form.reset();
        sim.Stop();
        form = std::make_unique<TForm1>();
        form->showError = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        QString error;
        ASSERT_TRUE(sim.Start(GetParam(), options, error)) << error.toStdString();
        port = sim.Port();
        device = sim.MasterDevice();
        if (heldTicks > 0) {
            relay = std::make_unique<THeldAnswerRelay>(*W<QTimer>("Timer1"), heldTicks);
            ASSERT_TRUE(GetParam() == Link::Tcp ? relay->StartTcp(port, error)
                                                : relay->StartRtu(device, sim.FilePath("relay"), error))
                << error.toStdString();
            port = relay->Port();
            device = relay->MasterDevice();
        }
        W<QAction>("ActionTraffic")->trigger();
        ASSERT_NE(form->TrafficWindow(), nullptr);
        if (GetParam() == Link::Tcp) {
            W<QLineEdit>("Edit7")->setText(QStringLiteral("127.0.0.1"));
            W<QLineEdit>("Edit15")->setText(QString::number(port));
            Click("SpeedButton12");
            ASSERT_EQ(W<QLabel>("Label83")->text(), QStringLiteral("Vebunden!"));
        } else {
            auto* adapters = W<QListWidget>("ListBox2");
            adapters->addItem(device);
            adapters->setCurrentRow(0);
            Click("SpeedButton8");
        }
        auto* devices = W<QListWidget>("ListBox1");
        devices->clear();
        devices->addItem(QStringLiteral("2"));
        devices->setCurrentRow(0);
        Click("ButtonUseDevice");
    }

    TSimHarness sim;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<THeldAnswerRelay> relay;
    uint16_t port = 0; // where the window connects: the simulator's or the relay's
    QString device;
};

INSTANTIATE_TEST_SUITE_P(Links, TrafficFaultTest, testing::Values(Link::Tcp, Link::Rtu), LinkName());

TEST_P(TrafficFaultTest, EveryFaultAppearsWithItsOutcomeAndTheCountersAgreeWithTheSimulatorsLog)
{
    const bool overTcp = GetParam() == Link::Tcp;
    for (const FaultCase& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        ASSERT_NO_FATAL_FAILURE(Start(fault.options, fault.heldTicks));
        // Polling with the automatic refresh until the fault has shown among a few exchanges; a
        // loaded machine may take longer than the nominal time.
        const FrameOutcome shows = overTcp ? fault.tcp : fault.rtu;
        ASSERT_TRUE(RunUntil(
            [&] {
                const TrafficCounters& counters = form->Traffic().Counters();
                return counters.Count(FrameOutcome::Sent) >= 4 && counters.Count(shows) >= 1;
            },
            fault.pollMs * 6));
        // Stop the engine; a transaction under way then has its request but no answer.
        W<QCheckBox>("CheckBox1")->setChecked(false);
        form->Manager().Disconnect();
        // A request sent just before the stop may reach a busy simulator's log a little later.
        RunUntil(
            [&] {
                return ReadSimLog(sim.TrafficLogPath()).size() >= form->Traffic().Counters().Count(FrameOutcome::Sent);
            },
            20000);

        const TTraffic& traffic = form->Traffic();
        const std::vector<SimExchange> log = ReadSimLog(sim.TrafficLogPath());
        ASSERT_EQ(traffic.Dropped(), 0u);
        ASSERT_EQ(traffic.Counters().Count(FrameOutcome::Sent), log.size()) << "every request reached the simulator";
        ASSERT_GE(log.size(), 4u);

        // Frames in order: request, answer, request, answer ... and perhaps a last request.
        std::vector<const TrafficEntry*> requests;
        std::vector<const TrafficEntry*> answers;
        for (uint64_t s = traffic.FirstSequence(); s < traffic.EndSequence(); ++s) {
            const TrafficEntry* entry = traffic.At(s);
            const bool isRequest = entry->direction == FrameDirection::Request;
            ASSERT_EQ(isRequest, requests.size() == answers.size()) << "frame " << s;
            (isRequest ? requests : answers).push_back(entry);
        }
        ASSERT_EQ(requests.size(), log.size());
        ASSERT_GE(answers.size() + 1, requests.size());

        TrafficCounters expected;
        size_t shown = 0;
        for (size_t k = 0; k < requests.size(); ++k) {
            SCOPED_TRACE("exchange " + std::to_string(k));
            EXPECT_EQ(requests[k]->bytes, log[k].request) << "the request as it reached the simulator";
            EXPECT_EQ(traffic.LinkName(requests[k]->link),
                overTcp ? "127.0.0.1:" + std::to_string(port) : device.toStdString());
            if (k >= answers.size())
                continue;
            const TrafficEntry& answer = *answers[k];
            const bool split = fault.rtu == FrameOutcome::Cut;
            if (split) {
                // The first part only; the second turns up after the next request and spoils its answer.
                ASSERT_TRUE(log[k].answered);
                EXPECT_NE(answer.outcome, FrameOutcome::Ok);
                if (k == 0) {
                    EXPECT_EQ(answer.outcome, FrameOutcome::Cut);
                    EXPECT_EQ(answer.bytes,
                        ByteArray(log[k].answer.begin(),
                            log[k].answer.begin() + static_cast<std::ptrdiff_t>(log[k].answer.size() / 2)));
                }
            } else {
                EXPECT_EQ(answer.outcome, Expected(log[k], overTcp)) << log[k].remark;
                if (log[k].answered) {
                    EXPECT_EQ(answer.bytes, log[k].answer) << "the answer as the simulator sent it";
                }
                if (answer.outcome == FrameOutcome::Exception) {
                    EXPECT_EQ(answer.exceptionCode, 6);
                }
            }
            ++expected.outcomes[static_cast<size_t>(split ? answer.outcome : Expected(log[k], overTcp))];
            shown += answer.outcome == (overTcp ? fault.tcp : fault.rtu);
        }
        EXPECT_GE(shown, 1u) << "the fault shows";
        const TrafficCounters& counters = traffic.Counters();
        for (int o = 1; o < kFrameOutcomeCount; ++o) {
            EXPECT_EQ(counters.outcomes[static_cast<size_t>(o)], expected.outcomes[static_cast<size_t>(o)])
                << "outcome " << o;
        }

        // The monitor's table holds the same frames and shows the counters.
        TTrafficWindow* monitor = form->TrafficWindow();
        monitor->Refresh();
        EXPECT_EQ(monitor->Model().rowCount(), static_cast<int>(traffic.Size()));
        EXPECT_TRUE(monitor->CountersText().contains(QStringLiteral("Anfragen: %1").arg(log.size())));
    }
}

class TrafficMeaningTest : public TrafficFaultTest { };

INSTANTIATE_TEST_SUITE_P(Tcp, TrafficMeaningTest, testing::Values(Link::Tcp), LinkName());

// The commands and a firmware update of three blocks, as the monitor names their requests.
TEST_P(TrafficMeaningTest, RequestsOfCommandsAndAFirmwareUpdateSayWhatTheyDo)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    W<QCheckBox>("CheckBox1")->setChecked(false);
    auto idle = [this] {
        const TManager& m = form->Manager();
        return m.IsConnected() && m.Job() == NoJob && m.PendingJob() == NoJob && !m.IsUpdating();
    };
    ASSERT_TRUE(RunUntil(idle, 5000));
    for (const char* button : {"SpeedButton3", "SpeedButton10"}) {
        Click(button);
        ASSERT_TRUE(RunUntil(idle, 5000)) << button;
    }
    const QString image = sim.FilePath("image.bin");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(3 * 64, '\x5A')), 3 * 64);
    file.close();
    W<QLineEdit>("Edit1")->setText(image);
    Click("SpeedButton1");
    ASSERT_TRUE(form->Manager().IsUpdating());
    ASSERT_TRUE(RunUntil(idle, 10000));

    const TTraffic& traffic = form->Traffic();
    ASSERT_EQ(traffic.Dropped(), 0u);
    QStringList meanings;
    for (uint64_t s = traffic.FirstSequence(); s < traffic.EndSequence(); ++s) {
        const TrafficEntry& e = *traffic.At(s);
        EXPECT_TRUE(e.outcome == FrameOutcome::Sent || e.outcome == FrameOutcome::Ok) << "frame " << s;
        const QString meaning = QString::fromStdString(TTraffic::MeaningText(e));
        if (e.direction == FrameDirection::Request && (meanings.isEmpty() || meanings.back() != meaning))
            meanings << meaning;
    }
    const QStringList expected = {
        QString::fromUtf8("Identität lesen"),
        "Statusblock lesen",
        "Erweiterten Statusblock lesen",
        QString::fromUtf8("Fehler zurücksetzen"),
        "RS485-Einstellungen speichern",
        "Bootloader starten",
        QString::fromUtf8("Identität lesen"),
        "Firmware-Update beginnen",
        "Firmware-Block 1 von 3",
        "Firmware-Block 2 von 3",
        "Firmware-Block 3 von 3",
        "Firmware starten",
        QString::fromUtf8("Identität lesen"),
        "Statusblock lesen",
        "Erweiterten Statusblock lesen",
    };
    EXPECT_EQ(meanings, expected) << meanings.join(" | ").toStdString();
}

} // namespace
