#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <optional>

#include "Convert.h"
#include "Language.h"
#include "LineSettings.h"
#include "Listener.h"
#include "PortHints.h"
#include "Text.h"
#include "Traffic.h"

TEST(LanguageTest, CommandLineThenEnvironmentThenRememberedThenGerman)
{
    struct Case {
        std::optional<QString> option;
        QString environment;
        QString remembered;
        TLanguage expected;
        bool error;
    } const cases[] = {
        {std::nullopt, "", "", TLanguage::German, false},
        {std::nullopt, "", "en", TLanguage::English, false},
        {std::nullopt, "EN ", "de", TLanguage::English, false},
        {std::nullopt, "de", "en", TLanguage::German, false},
        {QString("de"), "en", "en", TLanguage::German, false},
        {QString("en"), "", "", TLanguage::English, false},
        {std::nullopt, "fr", "en", TLanguage::English, false}, // an unknown environment is passed over
        {std::nullopt, "en_US.UTF-8", "", TLanguage::German, false}, // not a locale
        {QString("english"), "en", "", TLanguage::German, true},
    };
    for (const auto& c : cases) {
        const TLanguageChoice choice = ChooseLanguage(c.option, c.environment, c.remembered);
        EXPECT_EQ(choice.language, c.expected)
            << c.option.value_or("-").toStdString() << "/" << c.environment.toStdString();
        EXPECT_EQ(!choice.error.isEmpty(), c.error);
    }
}

TEST(LanguageTest, EnglishTranslatesQtAndLayerTextsAndGermanRestoresSources)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    ASSERT_TRUE(InstallLanguage(TLanguage::English));
    EXPECT_EQ(InstalledLanguage(), TLanguage::English);
    EXPECT_EQ(QCoreApplication::translate("TForm1", "Auslesen"), "Read");
    EXPECT_EQ(TrText("TForm1", "Auslesen"), "Read");

    ASSERT_TRUE(InstallLanguage(TLanguage::German));
    EXPECT_EQ(InstalledLanguage(), TLanguage::German);
    EXPECT_EQ(QCoreApplication::translate("TForm1", "Auslesen"), "Auslesen");
    EXPECT_EQ(TrText("TForm1", "Auslesen"), "Auslesen");
}

// The English compiled into the program, as the layers show it: one text of each kind, with values.
TEST(LanguageTest, LayersShowTheCompiledEnglishWithTheirValues)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    RtuCounters counters;
    counters.requests = 4;
    counters.answers = 3;
    counters.noAnswers = 1;

    const struct {
        const char* what;
        std::function<std::string()> text;
        std::string english;
    } cases[] = {
        {"manager status", [] { return TrText("TManager", "Getrennt."); }, "Disconnected."},
        {"conversion error", [] { return std::string(EConvertError("12a").what()); },
            "'12a' is not a valid integer value."},
        {"traffic outcome", [] { return TTraffic::OutcomeText(FrameOutcome::TimedOut, 0); }, "No response (time-out)"},
        {"listening summary", [&] { return TListener::SummaryText(counters); },
            "4 requests, 3 responses (0 exceptions), 1 without response, 0 unknown, 0 CRC errors, 0 bytes skipped"},
        {"line format", [] { return TrText("ValueTexts", kLineFormats[2].text); }, "Even parity / 1 stop bit"},
        {"port hint",
            [] {
                return PortOpenHint(
                    TQtSerialDriver::OpenFailure::Missing, "/dev/ttyUSB0", HintReader::Window, HintSystem::Linux)
                    .toStdString();
            },
            "/dev/ttyUSB0 is not present: plug in the adapter and click \"1. Refresh\"."},
        {"port hint on Windows",
            [] {
                return PortOpenHint(
                    TQtSerialDriver::OpenFailure::Missing, "COM5", HintReader::Window, HintSystem::Windows)
                    .toStdString();
            },
            "COM5 is not present: plug in the adapter, look up its COM number in Device Manager under \"Ports (COM & "
            "LPT)\" and click \"1. Refresh\"."},
    };
    ASSERT_TRUE(InstallLanguage(TLanguage::English));
    for (const auto& c : cases)
        EXPECT_EQ(c.text(), c.english) << c.what;
    ASSERT_TRUE(InstallLanguage(TLanguage::German));
    EXPECT_EQ(TTraffic::OutcomeText(FrameOutcome::TimedOut, 0), "Keine Antwort (Zeitüberschreitung)");
    // On Windows a port held by another program is reported as access denied: never the Linux group hint.
    for (auto failure : {TQtSerialDriver::OpenFailure::Busy, TQtSerialDriver::OpenFailure::Permission}) {
        const QString hint = PortOpenHint(failure, "COM5", HintReader::CommandLine, HintSystem::Windows);
        EXPECT_TRUE(hint.startsWith("COM5 wird von einem anderen Programm benutzt")) << hint.toStdString();
        EXPECT_FALSE(hint.contains("dialout")) << hint.toStdString();
    }
    EXPECT_TRUE(
        PortOpenHint(TQtSerialDriver::OpenFailure::Missing, "COM5", HintReader::CommandLine, HintSystem::Windows)
            .contains(QString::fromUtf8("Geräte-Manager")));
}
