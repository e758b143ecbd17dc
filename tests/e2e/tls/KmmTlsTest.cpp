// kmm --tls against the controller simulator behind socat's TLS (code we did not write): what it
// reads and writes with a certificate, and the one line it gives for each refusal.
#include <gtest/gtest.h>

#include <QProcess>

#include "KmmProcess.h"
#include "QtApplication.h"
#include "SimHarness.h"
#include "TlsFront.h"
#include "WriteRequests.h"

namespace {

class KmmTlsTest : public ::testing::Test {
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
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Tcp, {}, error)) << error.toStdString();
    }
    // socat's TLS in front of `targetPort` (the simulator's unless given).
    void StartFront(const QString& extra = QString(), uint16_t targetPort = 0)
    {
        QString error;
        const QString target = QStringLiteral("TCP:127.0.0.1:%1").arg(targetPort != 0 ? targetPort : sim.Port());
        ASSERT_TRUE(front.Start(*pki, target, error, extra)) << error.toStdString();
    }
    // --tls to the front with the client certificate `name` (none for nullptr) and `more` options.
    QStringList Tls(const char* name, const QStringList& more = {}) const
    {
        QStringList args{QStringLiteral("--tls"), QStringLiteral("127.0.0.1:%1").arg(front.Port()),
            QStringLiteral("--tls-ca"), pki->Path(QStringLiteral("ca.crt"))};
        if (name != nullptr)
            args << QStringLiteral("--tls-cert") << pki->Path(QStringLiteral("%1.crt").arg(QLatin1String(name)))
                 << QStringLiteral("--tls-key") << pki->Path(QStringLiteral("%1.key").arg(QLatin1String(name)));
        return args + more;
    }

    static TTestPki* pki;
    TSimHarness sim;
    TTlsFront front;
};
TTestPki* KmmTlsTest::pki = nullptr;

TEST_F(KmmTlsTest, ReadsAndWritesThroughTls)
{
    ASSERT_NO_FATAL_FAILURE(StartFront());
    const KmmRun read = Kmm(Tls("service", {QStringLiteral("read"), QStringLiteral("--csv")}));
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.contains(QStringLiteral("\nidentification,KORVANTE Identifikation:,42953,A7C9\n")))
        << read.out.toStdString();

    const KmmRun set = Kmm(Tls("operate",
        {QStringLiteral("--tls-server-name"), QStringLiteral("localhost"), QStringLiteral("set"),
            QStringLiteral("profile2_current=11")}));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.out.contains(QStringLiteral("profile2_current: 10 -> 11"))) << set.out.toStdString();
    EXPECT_FALSE(WritesAmong(sim.Requests()).empty());
    const KmmRun again = Kmm(Tls("read", {QStringLiteral("read"), QStringLiteral("--csv")}));
    EXPECT_TRUE(again.out.contains(QStringLiteral("\nprofile2_current,Strom Profil 2 [A]:,11,11\n")))
        << again.out.toStdString();
}

TEST_F(KmmTlsTest, UnlocksAnEncryptedKeyFromThePassphraseFile)
{
    ASSERT_NO_FATAL_FAILURE(StartFront());
    QStringList args = Tls(nullptr,
        {QStringLiteral("--tls-cert"), pki->Path(QStringLiteral("operate.crt")), QStringLiteral("--tls-key"),
            pki->Path(QStringLiteral("secret.key")), QStringLiteral("--tls-key-passphrase-file"),
            pki->Path(QStringLiteral("secret.pass")), QStringLiteral("read")});
    const KmmRun run = Kmm(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

struct Refusal {
    const char* name;
    const char* certificate;
    const char* frontOptions;
    const char* serverName; // nullptr: the host
    const char* line; // what kmm says
};

const Refusal kRefusals[] = {
    {"NoCertificate", nullptr, "", nullptr,
        "TLS: Der Server hat kein Zertifikat angenommen (keines angegeben oder abgelehnt)."},
    {"AnotherCa", "stranger", "", nullptr, "TLS: Der Server kennt die CA des Zertifikats nicht."},
    {"Expired", "expired", "", nullptr, "TLS: Der Server lehnt das Zertifikat ab: abgelaufen."},
    {"ServerNameNotMatching", "read", "", "gateway.example",
        "TLS: Das Zertifikat des Servers gilt nicht für den Namen gateway.example."},
    {"OnlyTls11", "read", "min-version=TLS1.1,max-version=TLS1.1,cipher=DEFAULT@SECLEVEL=0", nullptr,
        "TLS: Der Server bietet weder TLS 1.2 noch neuer an."},
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class KmmTlsRefusalTest : public KmmTlsTest, public ::testing::WithParamInterface<Refusal> { };

TEST_P(KmmTlsRefusalTest, SaysWhyAndSendsNothing)
{
    const Refusal& refusal = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartFront(QString::fromLatin1(refusal.frontOptions)));
    QStringList more;
    if (refusal.serverName != nullptr)
        more << QStringLiteral("--tls-server-name") << QString::fromLatin1(refusal.serverName);
    const KmmRun run = Kmm(Tls(refusal.certificate, more << QStringLiteral("read")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(),
        QStringLiteral("Keine Verbindung zu 127.0.0.1:%1: %2").arg(front.Port()).arg(QString::fromUtf8(refusal.line)))
        << run.err.toStdString();
    EXPECT_TRUE(sim.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, KmmTlsRefusalTest, ::testing::ValuesIn(kRefusals),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A gateway that grants the role "read" answers a write with exception 01; nothing reaches the bus.
TEST_F(KmmTlsTest, AWriteTheRoleRefusesSaysSo)
{
    QProcess relay;
    relay.start(QStringLiteral("python3"), {QStringLiteral(KMM_REFUSING_RELAY), QString::number(sim.Port())});
    ASSERT_TRUE(relay.waitForReadyRead(10000)) << relay.readAllStandardError().toStdString();
    const QString listening = QString::fromLatin1(relay.readLine()).trimmed();
    ASSERT_TRUE(listening.startsWith(QStringLiteral("listening on "))) << listening.toStdString();
    ASSERT_NO_FATAL_FAILURE(StartFront(QString(), static_cast<uint16_t>(listening.section(' ', 2).toUInt())));

    const KmmRun run = Kmm(Tls("read", {QStringLiteral("set"), QStringLiteral("profile2_current=11")}));
    relay.kill();
    relay.waitForFinished();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Die Rolle des Zertifikats erlaubt diesen Befehl nicht (Ausnahme 01).")))
        << run.err.toStdString();
    EXPECT_FALSE(sim.Requests().empty()); // the reads before the write went through
    EXPECT_TRUE(WritesAmong(sim.Requests()).empty());
}

struct Misuse {
    const char* name;
    QStringList args;
    const char* line;
};

TEST(KmmTlsOptionsTest, RefusesIncompleteTlsOptions)
{
    const Misuse cases[] = {
        {"no CA", {"--tls", "127.0.0.1", "read"}, "--tls braucht --tls-ca DATEI, die CA des Servers."},
        {"TLS option without --tls", {"--tcp", "127.0.0.1", "--tls-ca", "ca.crt", "read"},
            "--tls-ca gilt nur mit --tls."},
        {"certificate without key", {"--tls", "127.0.0.1", "--tls-ca", "ca.crt", "--tls-cert", "c.crt", "read"},
            "--tls-cert und --tls-key gehören zusammen: bitte beide angeben."},
        {"two links", {"--tls", "127.0.0.1", "--tcp", "127.0.0.1", "read"},
            "Bitte genau eine Verbindung angeben: --tls HOST[:PORT] oder eine der anderen."},
        {"bad port", {"--tls", "127.0.0.1:70000", "--tls-ca", "ca.crt", "read"},
            "Ungültiger Port in \"127.0.0.1:70000\"."},
    };
    for (const Misuse& misuse : cases) {
        const KmmRun run = Kmm(misuse.args);
        EXPECT_EQ(run.exitCode, 2) << misuse.name;
        EXPECT_EQ(run.err.trimmed(), QString::fromUtf8(misuse.line)) << misuse.name;
    }
}

} // namespace
