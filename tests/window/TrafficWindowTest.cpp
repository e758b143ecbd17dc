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
#include <memory>
#include <string>
#include <vector>

#include "FormDriver.h"
#include "QtApplication.h"
#include "Traffic.h"
#include "TrafficModel.h"
#include "TrafficWindow.h"

namespace {

class TrafficWindowTest : public ::testing::Test, protected FormDriver {
protected:
    QObject* Root() const override { return window.get(); }

    void SetUp() override
    {
        window = std::make_unique<TTrafficWindow>(traffic);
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
    int Rows() { return window->Model().rowCount(); }
    QString Cell(int row, int column) { return window->Model().data(window->Model().index(row, column)).toString(); }

    int64_t now = 0;
    TTraffic traffic{40};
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

    TTrafficWindow other(traffic);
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
    TTraffic big;
    TTrafficWindow monitor(big);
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

} // namespace
