// The window's command line: good values preset the "Modbus TCP" tab and the adapter list,
// each bad value ends the program with one line on stderr before any window opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include "QtApplication.h"
#include "StartOptions.h"
#include "Unit1.h"

namespace {

struct OptionCase {
    const char* name;
    QStringList arguments;
    const char* error; // nullptr: accepted
    const char* host; // what Edit7 shows afterwards
    const char* port; // what Edit15 shows afterwards
    QStringList ports;
};

const OptionCase kCases[] = {
    {"none", {}, nullptr, "192.168.1.100", "8899", {}},
    {"host and port", {"--host", "127.0.0.1", "--tcp-port", "1502"}, nullptr, "127.0.0.1", "1502", {}},
    {"port 65535", {"--tcp-port=65535"}, nullptr, "192.168.1.100", "65535", {}},
    {"port 0", {"--tcp-port", "0"}, "--tcp-port muss eine Zahl von 1 bis 65535 sein, nicht \"0\".", nullptr, nullptr,
        {}},
    {"two serial ports", {"--port", "/tmp/a", "--port", "/dev/ttyS4"}, nullptr, "192.168.1.100", "8899",
        {"/tmp/a", "/dev/ttyS4"}},
    {"port not a number", {"--tcp-port", "88x"}, "--tcp-port muss eine Zahl von 1 bis 65535 sein, nicht \"88x\".",
        nullptr, nullptr, {}},
    {"port above 65535", {"--tcp-port", "65536"}, "--tcp-port muss eine Zahl von 1 bis 65535 sein, nicht \"65536\".",
        nullptr, nullptr, {}},
    {"negative port", {"--tcp-port", "-1"}, "--tcp-port muss eine Zahl von 1 bis 65535 sein, nicht \"-1\".", nullptr,
        nullptr, {}},
    {"empty host", {"--host", ""}, "--host braucht einen Hostnamen oder eine IP-Adresse.", nullptr, nullptr, {}},
    {"empty serial port", {"--port", " "}, "--port braucht einen Pfad.", nullptr, nullptr, {}},
    {"unknown option", {"--baud", "9600"}, "Unbekannte Option: baud", nullptr, nullptr, {}},
    {"value missing", {"--host"}, "Aufruf fehlerhaft: Missing value after '--host'.", nullptr, nullptr, {}},
    {"stray argument", {"extra"}, "Unbekanntes Argument: extra", nullptr, nullptr, {}},
};

TEST(StartOptionsTest, GoodValuesPresetTheWindowAndBadValuesAreRefusedWithTheirMessage)
{
    for (const OptionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TStartOptions options;
        QString error;
        QString out;
        const bool ok = ParseStartOptions(QStringList{"KorvanteModbusMaster"} + c.arguments, options, error, out);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error.toStdString(), c.error);
            continue;
        }
        ASSERT_TRUE(ok) << error.toStdString();
        TForm1 form;
        form.ApplyStartOptions(options);
        EXPECT_EQ(form.findChild<QLineEdit*>("Edit7")->text().toStdString(), c.host);
        EXPECT_EQ(form.findChild<QLineEdit*>("Edit15")->text().toStdString(), c.port);
        EXPECT_EQ(options.ports, c.ports);
    }
}

// --lang names the window's language by its code, in any case; the window takes it up in main.
TEST(StartOptionsTest, LangTakesDeOrEnAndRefusesAnyOtherCode)
{
    const struct {
        QStringList arguments;
        std::optional<QString> language;
        const char* error;
    } cases[] = {
        {{}, std::nullopt, nullptr},
        {{"--lang", "en"}, QString("en"), nullptr},
        {{"--lang=DE"}, QString("de"), nullptr},
        {{"--lang", " En "}, QString("en"), nullptr},
        {{"--lang", "fr"}, std::nullopt, "--lang muss de oder en sein, nicht \"fr\"."},
        {{"--lang", ""}, std::nullopt, "--lang muss de oder en sein, nicht \"\"."},
        {{"--lang", "english"}, std::nullopt, "--lang muss de oder en sein, nicht \"english\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        TStartOptions options;
        QString error;
        QString out;
        const bool ok = ParseStartOptions(QStringList{"KorvanteModbusMaster"} + c.arguments, options, error, out);
        EXPECT_EQ(ok, c.error == nullptr);
        EXPECT_EQ(error.toStdString(), c.error ? c.error : "");
        EXPECT_EQ(options.language, c.language);
    }
}

// The program itself: a bad value gives exactly one line on stderr and a non-zero exit, also
// without a display (no window is ever created), in the language chosen by --lang, KMM_LANG or
// the remembered choice; an unknown --lang is refused in German whatever else says English.
TEST(StartOptionsTest, ProgramAnswersBadValuesAndHelpInTheChosenLanguageBeforeAnyWindow)
{
#ifdef _WIN32
    GTEST_SKIP() << "a Windows GUI program has no console: it answers in a message box, and keeps its "
                    "choices in the registry, not under XDG_CONFIG_HOME";
#endif
    struct Case {
        QStringList arguments;
        const char* kmmLang;
        const char* remembered;
        int exitCode;
        const char* stderrText;
        const char* stdoutPart;
    } const cases[] = {
        {{"--tcp-port", "70000"}, nullptr, nullptr, 2,
            "--tcp-port muss eine Zahl von 1 bis 65535 sein, nicht \"70000\".\n", nullptr},
        {{"--lang", "fr"}, "en", "en", 2, "--lang muss de oder en sein, nicht \"fr\".\n", nullptr},
        {{"--lang", "en", "--tcp-port", "70000"}, nullptr, nullptr, 2,
            "--tcp-port must be a number from 1 to 65535, not \"70000\".\n", nullptr},
        {{"--host="}, "en", nullptr, 2, "--host needs a host name or an IP address.\n", nullptr},
        {{"--port", " "}, nullptr, "en", 2, "--port needs a path.\n", nullptr},
        {{"--lang=de", "--port", " "}, "en", "en", 2, "--port braucht einen Pfad.\n", nullptr},
        {{"--lang", "en", "--help"}, nullptr, nullptr, 0, "", "This help."},
        {{"--help"}, nullptr, nullptr, 0, "", "Diese Hilfe."},
    };
    for (const Case& c : cases) {
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        if (c.remembered != nullptr) {
            QSettings choices(config.filePath("KORVANTE/Modbus-Master.conf"), QSettings::IniFormat);
            choices.setValue("view/language", c.remembered);
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("DISPLAY");
        environment.remove("KMM_LANG");
        environment.insert("XDG_CONFIG_HOME", config.path());
        if (c.kmmLang != nullptr)
            environment.insert("KMM_LANG", c.kmmLang);
        program.setProcessEnvironment(environment);
        program.start(KMM_WINDOW_PROGRAM, c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        const QString arguments = c.arguments.join(' ');
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << arguments.toStdString();
        EXPECT_EQ(program.exitCode(), c.exitCode) << arguments.toStdString();
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()), c.stderrText) << arguments.toStdString();
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        if (c.stdoutPart != nullptr)
            EXPECT_TRUE(out.contains(c.stdoutPart)) << out.toStdString();
        else
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    }
}

} // namespace
