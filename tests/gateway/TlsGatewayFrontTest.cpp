#include "TlsGatewayFront.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <csignal>
#include <memory>

#include "QtApplication.h"
#include "TlsFront.h"

namespace {

constexpr int kWaitMs = 10000;

class TlsGatewayFrontTest : public testing::Test {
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
        files.caFile = pki->Path(QStringLiteral("ca.crt"));
        files.certFile = pki->Path(QStringLiteral("server.crt"));
        files.keyFile = pki->Path(QStringLiteral("server.key"));
    }

    void Start(TRoles roles = TRoles())
    {
        front = std::make_unique<TTlsGatewayFront>(std::move(roles));
        QStringList faults;
        ASSERT_TRUE(front->Load(files, faults)) << faults.join(QLatin1Char('\n')).toStdString();
        QString fault;
        ASSERT_TRUE(front->Listen(QHostAddress::LocalHost, 0, fault)) << fault.toStdString();
    }

    // A client presenting `name`.crt/.key (none for ""), trusting the test CA.
    std::unique_ptr<QSslSocket> Connect(const char* name)
    {
        auto client = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(QSslCertificate::fromPath(pki->Path(QStringLiteral("ca.crt"))));
        if (*name != '\0') {
            configuration.setLocalCertificate(
                QSslCertificate::fromPath(pki->Path(QStringLiteral("%1.crt").arg(QLatin1String(name)))).first());
            QFile key(pki->Path(QStringLiteral("%1.key").arg(QLatin1String(name))));
            key.open(QIODevice::ReadOnly);
            configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        }
        client->setSslConfiguration(configuration);
        client->connectToHostEncrypted(QStringLiteral("127.0.0.1"), front->Port());
        return client;
    }

    static TTestPki* pki;
    TTlsGatewayFiles files;
    std::unique_ptr<TTlsGatewayFront> front;
};

TTestPki* TlsGatewayFrontTest::pki = nullptr;

struct Refusal {
    const char* client; // certificate name, "" for none
    const char* reason; // a part of the reason told
};

TEST_F(TlsGatewayFrontTest, RefusesEveryClientThatMayNot)
{
    const Refusal refusals[] = {
        {"", "no client certificate"},
        {"stranger", "unknown CA"},
        {"expired", "expired"},
        {"future", "not yet valid"},
        {"norole", "without a role"},
    };
    Start();
    for (const Refusal& r : refusals) {
        QSignalSpy refused(front.get(), &TTlsGatewayFront::Refused);
        QSignalSpy accepted(front.get(), &TTlsGatewayFront::Accepted);
        const auto client = Connect(r.client);
        QSignalSpy gone(client.get(), &QAbstractSocket::disconnected);
        ASSERT_TRUE(refused.wait(kWaitMs)) << r.client;
        EXPECT_TRUE(refused.first().at(1).toString().contains(QString::fromUtf8(r.reason)))
            << r.client << ": " << refused.first().at(1).toString().toStdString();
        EXPECT_EQ(accepted.count(), 0) << r.client;
        if (client->state() != QAbstractSocket::UnconnectedState) {
            EXPECT_TRUE(gone.wait(kWaitMs)) << r.client;
        }
    }
}

TEST_F(TlsGatewayFrontTest, HandsOnAClientWithItsRoleAndSubject)
{
    TRoles roles;
    std::string fault;
    ASSERT_TRUE(roles.AddRoleMap("operate service", fault));
    Start(std::move(roles));
    for (const auto& [name, role] : {std::pair{"read", "read"}, std::pair{"operate", "service"}}) {
        QSignalSpy accepted(front.get(), &TTlsGatewayFront::Accepted);
        const auto client = Connect(name);
        ASSERT_TRUE(accepted.wait(kWaitMs)) << name;
        EXPECT_EQ(accepted.first().at(1).toString(),
            QStringLiteral("/O=KORVANTE Test/CN=%1 client").arg(QLatin1String(name)));
        EXPECT_EQ(accepted.first().at(2).toString(), QLatin1String(role));
        EXPECT_EQ(qvariant_cast<QSslSocket*>(accepted.first().at(0))->sessionProtocol() >= QSsl::TlsV1_2, true);
    }
}

TEST_F(TlsGatewayFrontTest, ACertificateWithoutRoleGetsTheConfiguredOne)
{
    TRoles roles;
    std::string fault;
    ASSERT_TRUE(roles.SetNoRole("read", fault));
    Start(std::move(roles));
    QSignalSpy accepted(front.get(), &TTlsGatewayFront::Accepted);
    const auto client = Connect("norole");
    ASSERT_TRUE(accepted.wait(kWaitMs));
    EXPECT_EQ(accepted.first().at(2).toString(), QStringLiteral("read"));
}

TEST_F(TlsGatewayFrontTest, RefusesToLoadFilesThatCannotServe)
{
    struct Bad {
        const char* what;
        QString TTlsGatewayFiles::*field;
        const char* file;
        const char* fault;
    };
    QFile::copy(pki->Path(QStringLiteral("server.key")), pki->Path(QStringLiteral("open.key")));
    QFile::setPermissions(
        pki->Path(QStringLiteral("open.key")), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const Bad bads[] = {
        {"missing CA", &TTlsGatewayFiles::caFile, "missing.crt", "tls-ca"},
        {"key as certificate", &TTlsGatewayFiles::certFile, "server.key", "kein Zertifikat"},
        {"expired certificate", &TTlsGatewayFiles::certFile, "expired.crt", "abgelaufen"},
        {"key readable by others", &TTlsGatewayFiles::keyFile, "open.key", "chmod 600"},
        {"certificate as key", &TTlsGatewayFiles::keyFile, "ca.crt", "Schlüssel"},
        {"encrypted key without its passphrase", &TTlsGatewayFiles::keyFile, "secret.key", "Passwort"},
    };
    for (const Bad& bad : bads) {
        TTlsGatewayFront tried{TRoles()};
        TTlsGatewayFiles wrong = files;
        wrong.*bad.field = pki->Path(QLatin1String(bad.file));
        QStringList faults;
        EXPECT_FALSE(tried.Load(wrong, faults)) << bad.what;
        ASSERT_EQ(faults.size(), 1) << bad.what;
        EXPECT_TRUE(faults.first().contains(QString::fromUtf8(bad.fault)))
            << bad.what << ": " << faults.first().toStdString();
    }
    TTlsGatewayFront encrypted{TRoles()};
    TTlsGatewayFiles withPassphrase = files;
    withPassphrase.keyFile = pki->Path(QStringLiteral("secret.key"));
    withPassphrase.passphraseFile = pki->Path(QStringLiteral("secret.pass"));
    withPassphrase.certFile = pki->Path(QStringLiteral("operate.crt"));
    QStringList faults;
    EXPECT_TRUE(encrypted.Load(withPassphrase, faults)) << faults.join(QLatin1Char('\n')).toStdString();
}

// A renewed gateway certificate, signed by the test CA under another serial.
bool Renew(const TTestPki& pki)
{
    const QString script = QStringLiteral(
        "set -e; cd '%1'; openssl req -new -key server.key -subj '/O=KORVANTE Test/CN=localhost' -out renewed.csr;"
        "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\nextendedKeyUsage=serverAuth\\n' > renewed.ext;"
        "openssl x509 -req -in renewed.csr -CA ca.crt -CAkey ca.key -set_serial 4242 -days 30 -extfile renewed.ext"
        " -out renewed.crt 2>/dev/null; mv renewed.crt server.crt")
                               .arg(QFileInfo(pki.Path(QStringLiteral("ca.crt"))).absolutePath());
    QProcess shell;
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    return shell.waitForFinished(kWaitMs) && shell.exitCode() == 0;
}

TEST_F(TlsGatewayFrontTest, HangupRenewsTheCertificateWhileAClientStaysConnected)
{
    Start();
    front->ReloadOnHangup();
    QSignalSpy accepted(front.get(), &TTlsGatewayFront::Accepted);
    const auto staying = Connect("read");
    ASSERT_TRUE(accepted.wait(kWaitMs));
    QSslSocket* served = qvariant_cast<QSslSocket*>(accepted.first().at(0));
    const QByteArray before = staying->peerCertificate().serialNumber();

    ASSERT_TRUE(Renew(*pki));
    QSignalSpy reloaded(front.get(), &TTlsGatewayFront::Reloaded);
    ::raise(SIGHUP);
    ASSERT_TRUE(reloaded.wait(kWaitMs));
    EXPECT_TRUE(reloaded.first().at(0).toBool())
        << reloaded.first().at(1).toStringList().join(QLatin1Char('\n')).toStdString();

    const auto newcomer = Connect("read");
    ASSERT_TRUE(accepted.wait(kWaitMs));
    EXPECT_NE(newcomer->peerCertificate().serialNumber(), before);
    EXPECT_EQ(newcomer->peerCertificate().serialNumber(), QByteArray("10:92"));

    QSignalSpy arrived(served, &QIODevice::readyRead);
    staying->write("still here");
    ASSERT_TRUE(arrived.wait(kWaitMs));
    EXPECT_EQ(served->readAll(), QByteArray("still here"));
    EXPECT_EQ(staying->state(), QAbstractSocket::ConnectedState);
}

} // namespace
