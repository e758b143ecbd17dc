#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <csignal>

#include "FirmwareImage.h"
#include "KmmProcess.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "TlsFront.h"
#include "WriteRequests.h"

// kmm serve --tls as a process in front of the simulator on a pseudo-terminal line, reached by a
// small MBAP client on Python's ssl module (code we did not write) and by kmm --tls.
namespace {

constexpr int kWaitMs = 30000;

uint16_t FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

struct ClientRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class ServeTlsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TTestPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(pki->Ok()) << pki->Error().toStdString();
        QString error;
        ASSERT_TRUE(
            sim.Start(TSimHarness::Link::Rtu, {"--slave", "1", "--image-out", sim.FilePath("received.bin")}, error))
            << error.toStdString();
        audit = sim.FilePath("audit.log");
    }

    void TearDown() override
    {
        if (serve.state() != QProcess::NotRunning) {
            serve.terminate();
            if (!serve.waitForFinished(10000))
                serve.kill();
            serve.waitForFinished();
        }
    }

    QStringList ServeArgs(const QString& key = QString())
    {
        tlsPort = FreePort();
        return QStringList{"serve"} + sim.KmmLink()
            + QStringList{"--listen", QStringLiteral("127.0.0.1:%1").arg(FreePort()), "--tls",
                QStringLiteral("127.0.0.1:%1").arg(tlsPort), "--tls-ca", pki->Path("ca.crt"), "--tls-cert",
                pki->Path("server.crt"), "--tls-key", key.isEmpty() ? pki->Path("server.key") : key, "--audit", audit};
    }

    // Starts kmm serve with `extra` options and waits for it to say it is ready.
    void StartServe(const QStringList& extra = {})
    {
        StartKmm(serve, ServeArgs() + extra);
        ASSERT_TRUE(WaitFor(serve, QStringLiteral("Gateway bereit"), serveErr, true)) << serveErr.toStdString();
    }

    // Waits until `process` has printed `text` (on stderr when `err`), collecting into `seen`.
    static bool WaitFor(QProcess& process, const QString& text, QString& seen, bool err)
    {
        QElapsedTimer clock;
        clock.start();
        while (!seen.contains(text)) {
            if (clock.elapsed() > kWaitMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(200);
            seen += QString::fromUtf8(err ? process.readAllStandardError() : process.readAllStandardOutput());
        }
        return true;
    }

    QStringList ClientArgs(const QString& certificate, const QStringList& extra = {})
    {
        QStringList args{
            QStringLiteral(KMM_INTEROP_CLIENT), "--port", QString::number(tlsPort), "--ca", pki->Path("ca.crt")};
        if (!certificate.isEmpty())
            args << "--cert" << pki->Path(certificate + ".crt") << "--key" << pki->Path(certificate + ".key");
        return args + extra;
    }

    ClientRun Client(const QString& certificate, const QStringList& extra)
    {
        QProcess python;
        python.start(QStringLiteral("python3"), QStringList{"-W", "ignore"} + ClientArgs(certificate, extra));
        ClientRun run;
        if (!python.waitForFinished(kWaitMs)) {
            python.kill();
            python.waitForFinished();
            return run;
        }
        run.exitCode = python.exitCode();
        run.out = QString::fromUtf8(python.readAllStandardOutput());
        run.err = QString::fromUtf8(python.readAllStandardError());
        return run;
    }

    QString Audit()
    {
        QFile file(audit);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The gateway writes its audit line when it has refused; the client may have ended before.
    bool AuditSays(const QString& text)
    {
        QElapsedTimer clock;
        clock.start();
        while (!Audit().contains(text)) {
            if (clock.elapsed() > kWaitMs)
                return false;
            serve.waitForReadyRead(50);
        }
        return true;
    }

    size_t Writes() { return WritesAmong(sim.Requests()).size(); }

    static TTestPki* pki;
    TSimHarness sim;
    QProcess serve;
    QString serveErr;
    QString audit;
    uint16_t tlsPort = 0;
};

TTestPki* ServeTlsTest::pki = nullptr;

TEST_F(ServeTlsTest, RefusesInTheHandshakeEveryClientThatMayNot)
{
    struct Refusal {
        const char* certificate; // "" for none
        QStringList extra;
        const char* audited; // the reason in the audit
        const char* alert; // what the client heard, "" when only the closed connection tells
    };
    const Refusal refusals[] = {
        {"", {}, "refused: no client certificate", "CERTIFICATE_REQUIRED"},
        {"stranger", {}, "refused: client certificate from an unknown CA", "UNKNOWN_CA"},
        {"expired", {}, "refused: client certificate expired", "CERTIFICATE_EXPIRED"},
        {"future", {}, "refused: client certificate not yet valid", "BAD_CERTIFICATE"},
        {"expired", {"--tls-max", "1.2"}, "refused: client certificate expired", "CERTIFICATE_EXPIRED"},
        {"read", {"--tls-max", "1.1"}, "unsupported protocol", "PROTOCOL_VERSION"},
        {"norole", {}, "CN=client without role\t-\t-\t-\t-\t-\t-\trefused: certificate without a role", ""},
    };
    ASSERT_NO_FATAL_FAILURE(StartServe());
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(std::string(r.certificate) + " " + r.extra.join(' ').toStdString());
        const ClientRun run = Client(QString::fromLatin1(r.certificate), r.extra + QStringList{"read:1:12"});
        EXPECT_EQ(run.exitCode, 4) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("ok ")) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(r.alert))) << run.err.toStdString();
        EXPECT_TRUE(AuditSays(QString::fromLatin1(r.audited))) << Audit().toStdString();
    }
    EXPECT_TRUE(sim.Requests().empty());
}

// The interop case: Python's ssl reads through the gateway with role read and is refused a write.
TEST_F(ServeTlsTest, RoleReadReadsAndIsRefusedAWriteWithNothingOnTheBus)
{
    ASSERT_NO_FATAL_FAILURE(StartServe());
    const ClientRun run = Client("read", {"read:1:12", "write:0x67:5", "write16:0x67:5", "read:3:1"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << run.out.toStdString() << sim.Output().toStdString() << serveErr.toStdString();
    EXPECT_TRUE(lines[1].startsWith("ok 031800"));
    EXPECT_TRUE(lines[1].contains("a7c9")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "exception 01");
    EXPECT_EQ(lines[3], "exception 01");
    EXPECT_EQ(lines[4], "ok 0302a7c9") << lines[4].toStdString();
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(sim.Requests().size(), 2u);
    EXPECT_TRUE(Audit().contains(
        "\t/O=KORVANTE Test/CN=read client\tread\t1\t6\t103\t1\t0005\trefused: role read may not use function 6"))
        << Audit().toStdString();
}

TEST_F(ServeTlsTest, RoleOperateWritesASettingButNoCommandRow)
{
    ASSERT_NO_FATAL_FAILURE(StartServe());
    const ClientRun run = Client("operate", {"write:0x71:1", "write16:0x6F:0,1", "write:0x67:5"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    EXPECT_EQ(lines[1], "exception 01");
    EXPECT_EQ(lines[2], "exception 01");
    EXPECT_EQ(lines[3], "ok 0600670005");
    const auto writes = WritesAmong(sim.Requests());
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].start, 0x67);
    EXPECT_TRUE(
        Audit().contains("CN=operate client\toperate\t1\t6\t113\t1\t0001\trefused: command rows are for service"))
        << Audit().toStdString();
    EXPECT_TRUE(Audit().contains("CN=operate client\toperate\t1\t6\t103\t1\t0005\tok")) << Audit().toStdString();
}

TEST_F(ServeTlsTest, ConfiguredRolesDecideForCertificates)
{
    ASSERT_NO_FATAL_FAILURE(StartServe(
        {"--role", "meter functions=3 addresses=1-24", "--tls-no-role", "meter", "--role-map", "read operate"}));
    const ClientRun meter = Client("norole", {"read:1:12", "read:1:13", "write:0x67:5"});
    ASSERT_EQ(meter.exitCode, 0) << meter.err.toStdString();
    const QStringList lines = meter.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << meter.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith("ok 0318")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "exception 01");
    EXPECT_EQ(lines[3], "exception 01");
    EXPECT_TRUE(
        Audit().contains("CN=client without role\tmeter\t1\t3\t1\t13\t-\trefused: role meter may not address 1 to 26"))
        << Audit().toStdString();
    EXPECT_EQ(Writes(), 0u);

    // The certificate says read; the map makes it operate, which may write a setting.
    const ClientRun mapped = Client("read", {"write:0x67:5"});
    EXPECT_TRUE(mapped.out.contains("ok 0600670005")) << mapped.out.toStdString() << mapped.err.toStdString();
    EXPECT_EQ(Writes(), 1u);
}

TEST_F(ServeTlsTest, RoleServiceUpdatesFirmwareThroughKmmTls)
{
    ASSERT_NO_FATAL_FAILURE(StartServe());
    const QByteArray image = WriteRandomImage(sim.FilePath("fw.bin"), 16);
    ASSERT_FALSE(image.isEmpty());
    const QStringList tls{"--tls", QStringLiteral("127.0.0.1:%1").arg(tlsPort), "--tls-ca", pki->Path("ca.crt"),
        "--tls-cert", pki->Path("service.crt"), "--tls-key", pki->Path("service.key")};
    const KmmRun run = Kmm(tls + QStringList{"--unit", "1", "update", sim.FilePath("fw.bin")}, 120000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile arrived(sim.FilePath("received.bin"));
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arrived.readAll() == image);
    EXPECT_TRUE(Audit().contains("CN=service client\tservice\t1\t16\t503\t32\t")) << Audit().toStdString();
}

TEST_F(ServeTlsTest, AKeyOthersMayReadKeepsTheGatewayFromStarting)
{
    const QString open = sim.FilePath("open.key");
    ASSERT_TRUE(QFile::copy(pki->Path("server.key"), open));
    ASSERT_TRUE(
        QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const KmmRun started = Kmm(ServeArgs(open), kWaitMs);
    EXPECT_NE(started.exitCode, 0);
    EXPECT_TRUE(started.err.contains("chmod 600")) << started.err.toStdString();
    EXPECT_FALSE(started.err.contains("Gateway bereit")) << started.err.toStdString();
    const KmmRun checked = Kmm(ServeArgs(open) + QStringList{"--check"}, kWaitMs);
    EXPECT_EQ(checked.exitCode, 2);
    EXPECT_TRUE(checked.err.contains("chmod 600")) << checked.err.toStdString();
}

// A renewed gateway certificate, signed by the test CA under serial 4242 (0x1092), over the old one.
bool Renew(const TTestPki& pki)
{
    const QString script = QStringLiteral(
        "set -e; cd '%1'; openssl req -new -key server.key -subj '/O=KORVANTE Test/CN=localhost' -out renewed.csr;"
        "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\nextendedKeyUsage=serverAuth\\n' > renewed.ext;"
        "openssl x509 -req -in renewed.csr -CA ca.crt -CAkey ca.key -set_serial 4242 -days 30 -extfile renewed.ext"
        " -out renewed.crt 2>/dev/null; mv renewed.crt server.crt")
                               .arg(QFileInfo(pki.Path("ca.crt")).absolutePath());
    QProcess shell;
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    return shell.waitForFinished(kWaitMs) && shell.exitCode() == 0;
}

TEST_F(ServeTlsTest, HangupRenewsTheCertificateWhileAClientStaysConnected)
{
    ASSERT_NO_FATAL_FAILURE(StartServe());
    QProcess staying;
    staying.start(QStringLiteral("python3"), QStringList{"-W", "ignore"} + ClientArgs("read", {"--stdin"}));
    QString said;
    staying.write("read:3:1\n");
    ASSERT_TRUE(WaitFor(staying, "ok 0302a7c9", said, false)) << said.toStdString();
    EXPECT_FALSE(said.contains("serial 1092"));

    ASSERT_TRUE(Renew(*pki));
    ::kill(static_cast<pid_t>(serve.processId()), SIGHUP);
    ASSERT_TRUE(WaitFor(serve, QString::fromUtf8("TLS-Dateien neu gelesen"), serveErr, true)) << serveErr.toStdString();

    const ClientRun newcomer = Client("read", {"read:3:1"});
    EXPECT_EQ(newcomer.exitCode, 0) << newcomer.err.toStdString();
    EXPECT_TRUE(newcomer.out.contains("serial 1092")) << newcomer.out.toStdString();

    const qsizetype before = said.size();
    staying.write("read:3:1\n");
    ASSERT_TRUE(WaitFor(staying, "ok 0302a7c9", said.remove(0, before), false)) << said.toStdString();
    staying.closeWriteChannel();
    ASSERT_TRUE(staying.waitForFinished(kWaitMs));
    EXPECT_EQ(staying.exitCode(), 0) << staying.readAllStandardError().toStdString();
    EXPECT_EQ(serve.state(), QProcess::Running);
}

} // namespace
