// kmm's command line as a caller that builds it from data meets it: a single-valued option given
// twice, everything after "--" taken as positional, a file whose name begins with "-". Against a
// simulator with controllers at units 2 and 7, so that a command sent to the wrong unit shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "FirmwareImage.h"
#include "KmmProcess.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "WriteRequests.h"

namespace {

constexpr int kUpdateMs = 120000;

class KmmArgumentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp,
            {"--slave", "2", "--slave", "7", "--updated-version", "5", "--image-out", sim.FilePath("received.bin")},
            error))
            << error.toStdString();
        ASSERT_TRUE(QDir().mkpath(Folder()));
    }
    // The working folder of every kmm run, where relative file names land.
    QString Folder() const { return sim.FilePath("work"); }
    QString InFolder(const QString& name) const { return Folder() + QLatin1Char('/') + name; }
    KmmRun Run(const QStringList& arguments, int timeoutMs = 30000)
    {
        QProcess process;
        process.setWorkingDirectory(Folder());
        StartKmm(process, QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.Port())} + arguments);
        return FinishKmm(process, timeoutMs);
    }
    size_t Writes() const { return WritesAmong(sim.Requests()).size(); }

    TSimHarness sim;
};

bool HasResultObject(const KmmRun& run)
{
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return !lines.isEmpty()
        && QJsonDocument::fromJson(lines.last().toUtf8()).object().value(QStringLiteral("schema")) == "kmm/1";
}

// Qt's parser keeps the last of a repeated option, so "--unit 2 ... --unit 7" would reach unit 7:
// refused with one line before anything is sent, in either language and in the result object.
TEST_F(KmmArgumentsTest, SingleValuedOptionGivenTwiceIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        QStringList arguments;
        const char* line; // the one line on stderr
        const char* language = "";
    };
    const Case cases[] = {
        {{"--unit", "2", "set", "modbus_current=9000", "--unit", "7"},
            "Die Option \"--unit\" ist mehrfach angegeben; sie darf nur einmal stehen.\n"},
        {{"--unit=2", "set", "--unit=7", "modbus_current=9000"},
            "Die Option \"--unit\" ist mehrfach angegeben; sie darf nur einmal stehen.\n"},
        {{"set", "modbus_current=9000", "--record", "a.csv", "--record=b.csv"},
            "Die Option \"--record\" ist mehrfach angegeben; sie darf nur einmal stehen.\n"},
        {{"--timeout-ms", "500", "read", "--timeout-ms", "900"},
            "Die Option \"--timeout-ms\" ist mehrfach angegeben; sie darf nur einmal stehen.\n"},
        {{"--unit", "2", "set", "modbus_current=9000", "--unit", "7"},
            "The option \"--unit\" is given more than once; it may appear only once.\n", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setWorkingDirectory(Folder());
        StartKmm(process, QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.Port())} + c.arguments,
            QString::fromLatin1(c.language));
        const KmmRun run = FinishKmm(process, 30000);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(), c.line);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(Writes(), 0u);
        EXPECT_FALSE(QFile::exists(InFolder("a.csv")) || QFile::exists(InFolder("b.csv")));
    }
    const KmmRun json = Run({"--unit", "2", "--json", "set", "--unit", "7", "modbus_current=9000"});
    EXPECT_EQ(json.exitCode, 2);
    const QJsonObject result
        = QJsonDocument::fromJson(json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toUtf8()).object();
    EXPECT_EQ(result.value("ok"), false) << json.out.toStdString();
    EXPECT_EQ(result.value("error"), "Die Option \"--unit\" ist mehrfach angegeben; sie darf nur einmal stehen.");
    EXPECT_EQ(Writes(), 0u);
}

// After "--" nothing is an option, neither to the parser nor to the scans that find the command,
// the language and --json before it runs.
TEST_F(KmmArgumentsTest, EverythingAfterDoubleDashIsPositional)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* stderrHas;
        const char* created; // a file the run leaves in the working folder, "" for none
        const char* notCreated;
    };
    const Case cases[] = {
        {{"backup", "--", "--json"}, 0, "gesichert in --json", "--json", ""},
        {{"backup", "--", "--lang=en"}, 0, "gesichert in --lang=en", "--lang=en", ""},
        {{"set", "--", "--unit=7"}, 2, "Unbekannte Einstellung \"--unit\"", "", ""},
        {{"set", "--", "--record=rec.csv", "modbus_current=9000"}, 2, "Unbekannte Einstellung \"--record\"", "",
            "rec.csv"},
        // The command comes before "--"; after it a name is a file, never the command.
        {{"--", "-site.json", "backup"}, 2, "Kein Befehl angegeben", "", "backup"},
        {{"--", "--version"}, 2, "Kein Befehl angegeben", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const KmmRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.stderrHas))) << run.err.toStdString();
        EXPECT_FALSE(HasResultObject(run)) << run.out.toStdString();
        if (*c.created != '\0') {
            EXPECT_TRUE(QFile::exists(InFolder(QString::fromUtf8(c.created))));
        }
        if (*c.notCreated != '\0') {
            EXPECT_FALSE(QFile::exists(InFolder(QString::fromUtf8(c.notCreated))));
        }
        EXPECT_EQ(Writes(), 0u);
    }
}

// Backup, restore and update take a file named "-..." after "--", with --json before the command.
TEST_F(KmmArgumentsTest, FileWhoseNameBeginsWithADashWorksAfterDoubleDash)
{
    const KmmRun backup = Run({"--json", "backup", "--", "-site.json"});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_TRUE(HasResultObject(backup));
    ASSERT_TRUE(QFile::exists(InFolder("-site.json")));

    const KmmRun set = Run({"set", "--", "backup_current=7000"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const size_t before = Writes();
    const KmmRun restore = Run({"--json", "restore", "--", "-site.json"});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_TRUE(HasResultObject(restore));
    EXPECT_GT(Writes(), before) << "the restore writes backup_current back";

    const QByteArray image = WriteRandomImage(InFolder("-fw.bin"), 4);
    ASSERT_FALSE(image.isEmpty());
    const KmmRun update = Run({"--json", "update", "--if-version-differs", "5", "--", "-fw.bin"}, kUpdateMs);
    ASSERT_EQ(update.exitCode, 0) << update.err.toStdString();
    EXPECT_TRUE(HasResultObject(update));
    QFile received(sim.FilePath("received.bin"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_TRUE(received.readAll() == image);
}

} // namespace
