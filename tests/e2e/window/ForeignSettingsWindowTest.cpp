// The real window offscreen against two simulated controllers over TCP: after a full read of
// one controller, a second one whose block reads did not come through gets none of the first
// one's settings, and gets its own once "Auslesen" has read it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <memory>
#include <ostream>
#include <vector>

#include "MainWindowDriver.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "Unit1.h"
#include "WriteRequests.h"

// Readable failure messages for texts of the window.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kSlave = 2;
constexpr int kEventMs = 20000;
const QString kNoAnswer = QString::fromUtf8(" 2 - Keine oder fehlerhafte Antwort vom Gerät.");
const QString kReadFirst = QString::fromUtf8(" 4 - Nichts gesendet: Die Einstellungen wurden seit dem Verbinden "
                                             "nicht von dieser Ladesteuerung gelesen. Bitte zuerst \"Auslesen\".");

class ForeignSettingsTest : public testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->showError = [this](const QString& message) { errors.push_back(message); };
        W<QCheckBox>("CheckBox1")->setChecked(false);
    }

    void TearDown() override { form.reset(); }

    static void Start(TSimHarness& sim, const QStringList& options)
    {
        QString error;
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, QStringList{"--slave", QString::number(kSlave)} + options, error))
            << error.toStdString();
    }

    // "Trennen" if connected, then host, port, "Verbinden" and the controller picked from the
    // list before the scan has sent anything; waits for the end of the connection's reads.
    void ConnectTo(const TSimHarness& sim)
    {
        auto* state = W<QLabel>("Label83");
        if (state->text() == QStringLiteral("Vebunden!")) {
            Click("SpeedButton13");
            ASSERT_TRUE(WaitFor([state] { return state->text() == QStringLiteral("Verbindung getrennt."); }));
        }
        W<QLineEdit>("Edit7")->setText(QStringLiteral("127.0.0.1"));
        W<QLineEdit>("Edit15")->setText(QString::number(sim.Port()));
        Click("SpeedButton12");
        ASSERT_EQ(state->text(), QStringLiteral("Vebunden!"));
        Click("SpeedButton14");
        auto* devices = W<QListWidget>("ListBox1");
        devices->clear();
        devices->addItem(QString::number(kSlave));
        devices->setCurrentRow(0);
        Click("ButtonUseDevice");
        ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    }

    void WaitForChainEnd()
    {
        ASSERT_TRUE(WaitFor([this] { return Idle(); }, kEventMs)) << Status().toStdString();
    }

    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
};

class WritingButtonTest : public ForeignSettingsTest, public testing::WithParamInterface<const char*> { };

// "Änderungen übernehmen" and the RS485 tab's "Übernehmen".
INSTANTIATE_TEST_SUITE_P(Buttons, WritingButtonTest, testing::Values("SpeedButton6", "SpeedButton10"),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Controller B answers its identity read, then nothing: the window still shows A's values,
// and a writing button sends none of them to B but says to read first.
TEST_P(WritingButtonTest, WritesNothingIntoAControllerWhoseSettingsWereNotRead)
{
    TSimHarness a;
    TSimHarness b;
    ASSERT_NO_FATAL_FAILURE(Start(a, {}));
    ASSERT_NO_FATAL_FAILURE(Start(b, {"--silent-after", "1"}));
    ASSERT_NO_FATAL_FAILURE(ConnectTo(a));
    ASSERT_EQ(a.Requests().size(), 3u) << "identity, status and extended block of A";
    ASSERT_TRUE(LogLines().isEmpty());

    ASSERT_NO_FATAL_FAILURE(ConnectTo(b));
    ASSERT_EQ(LogLines(), QStringList{kNoAnswer}) << "B's status read went unanswered";
    const size_t before = b.Requests().size();

    Click(GetParam());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    EXPECT_EQ(b.Requests().size(), before) << "nothing at all went to B";
    EXPECT_TRUE(WritesAmong(b.Requests()).empty());
    EXPECT_TRUE(WritesAmong(a.Requests()).empty());
    EXPECT_EQ(LogLines(), (QStringList{kNoAnswer, kReadFirst}));
    EXPECT_TRUE(form->Manager().IsConnected());
    EXPECT_TRUE(errors.empty());
}

// "Trennen" from A and "3. Verbinden" to B without "6. Gerät verbinden": the window stays
// connected to slave 2, now behind B, and a writing button must not send A's values there.
TEST_P(WritingButtonTest, WritesNothingThroughANewTcpConnectionBeforeItsControllerIsRead)
{
    TSimHarness a;
    TSimHarness b;
    ASSERT_NO_FATAL_FAILURE(Start(a, {}));
    ASSERT_NO_FATAL_FAILURE(Start(b, {}));
    ASSERT_NO_FATAL_FAILURE(ConnectTo(a));
    auto* state = W<QLabel>("Label83");
    Click("SpeedButton13");
    ASSERT_TRUE(WaitFor([state] { return state->text() == QStringLiteral("Verbindung getrennt."); }));
    W<QLineEdit>("Edit15")->setText(QString::number(b.Port()));
    Click("SpeedButton12");
    ASSERT_EQ(state->text(), QStringLiteral("Vebunden!"));

    Click(GetParam());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    EXPECT_TRUE(WritesAmong(b.Requests()).empty());
    EXPECT_EQ(LogLines(), QStringList{kReadFirst});

    Click("SpeedButton5");
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    Click(GetParam());
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    EXPECT_FALSE(WritesAmong(b.Requests()).empty()) << "read, B takes its settings";
    EXPECT_TRUE(WritesAmong(a.Requests()).empty());
    EXPECT_EQ(LogLines(), QStringList{kReadFirst});
    EXPECT_TRUE(errors.empty());
}

// Once "Auslesen" has read B in full, "Änderungen übernehmen" writes B's settings as usual.
TEST_F(ForeignSettingsTest, AfterReadingTheControllerItsSettingsAreWritten)
{
    TSimHarness a;
    TSimHarness b;
    ASSERT_NO_FATAL_FAILURE(Start(a, {}));
    // Answers: 1 the identity read, 2 the status read (an exception), then all.
    ASSERT_NO_FATAL_FAILURE(Start(b, {"--exception-at", "2"}));
    ASSERT_NO_FATAL_FAILURE(ConnectTo(a));
    ASSERT_NO_FATAL_FAILURE(ConnectTo(b));
    Click("SpeedButton6");
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    ASSERT_TRUE(WritesAmong(b.Requests()).empty());

    Click("SpeedButton5");
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    ASSERT_EQ(Status(), QStringLiteral("Verbunden mit Firmware."));
    Click("SpeedButton6");
    ASSERT_NO_FATAL_FAILURE(WaitForChainEnd());
    const std::vector<SimRequest> writes = WritesAmong(b.Requests());
    ASSERT_EQ(writes.size(), 2u) << "settings and extended settings";
    EXPECT_EQ(writes[0].start, 51) << "rows 18 to 40";
    EXPECT_EQ(writes[1].start, 125) << "rows 51 to 59";
    EXPECT_EQ(LogLines(), (QStringList{kNoAnswer, kReadFirst}));
    EXPECT_TRUE(WritesAmong(a.Requests()).empty());
    EXPECT_TRUE(errors.empty());
}

} // namespace
