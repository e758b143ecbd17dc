#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <optional>

#include "QtApplication.h"
#include "QtTcpClient.h"
#include "TlsFront.h"

namespace {

constexpr int kConnectTimeoutMs = 5000;
const QString kEcho = QStringLiteral("EXEC:cat");

// The client's TLS against socat: what it presents, what it trusts, and what the server offers.
class TlsHandshakeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TTestPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(pki->Ok()) << pki->Error().toStdString(); }

    static TTlsSettings Client(const char* name, const char* ca = "ca.crt")
    {
        TTlsSettings settings;
        settings.caFile = pki->Path(QString::fromLatin1(ca));
        if (name != nullptr) {
            settings.certFile = pki->Path(QStringLiteral("%1.crt").arg(QLatin1String(name)));
            settings.keyFile = pki->Path(QStringLiteral("%1.key").arg(QLatin1String(name)));
        }
        return settings;
    }

    // Connects `client` to `front`; the failure's kind and text, or nullopt when it connected.
    static std::optional<TlsFailure> Attempt(
        TQtTcpClient& client, const TTlsFront& front, const TTlsSettings& settings, std::string& message)
    {
        client.UseTls(settings);
        try {
            client.Connect("127.0.0.1", front.Port(), kConnectTimeoutMs);
        } catch (const ETlsError& error) {
            message = error.what();
            return error.Kind();
        }
        return std::nullopt;
    }

    static TTestPki* pki;
};
TTestPki* TlsHandshakeTest::pki = nullptr;

TEST_F(TlsHandshakeTest, CarriesBytesBothWaysWithARoleCertificate)
{
    TTlsFront front;
    QString error;
    ASSERT_TRUE(front.Start(*pki, kEcho, error)) << error.toStdString();
    TQtTcpClient client;
    int connected = 0;
    client.onConnected = [&connected] { ++connected; };
    std::string message;
    ASSERT_EQ(Attempt(client, front, Client("read"), message), std::nullopt) << message;
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(client.Encrypted());

    const ByteArray request{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x02, 0x03, 0x00, 0x01, 0x00, 0x0C};
    client.Write(request);
    QElapsedTimer clock;
    clock.start();
    while (client.Connected() && client.InputBufferSize() < request.size() && clock.elapsed() < kConnectTimeoutMs)
        client.CheckForDataOnSource(10);
    ByteArray echoed;
    client.ReadBytes(echoed, request.size());
    EXPECT_EQ(echoed, request);
    client.Disconnect();
    EXPECT_FALSE(client.Encrypted());
}

TEST_F(TlsHandshakeTest, UnlocksAnEncryptedKeyFromItsFileOrByAsking)
{
    TTlsFront front;
    QString error;
    ASSERT_TRUE(front.Start(*pki, kEcho, error)) << error.toStdString();
    TTlsSettings fromFile = Client("operate");
    fromFile.keyFile = pki->Path(QStringLiteral("secret.key"));
    fromFile.passphraseFile = pki->Path(QStringLiteral("secret.pass"));
    TTlsSettings asked = fromFile;
    asked.passphraseFile.clear();
    int asks = 0;
    asked.askPassphrase = [&asks](QString& passphrase) {
        ++asks;
        passphrase = QStringLiteral("korvante-test");
        return true;
    };
    for (const TTlsSettings& settings : {fromFile, asked}) {
        TQtTcpClient client;
        std::string message;
        EXPECT_EQ(Attempt(client, front, settings, message), std::nullopt) << message;
        client.Disconnect();
        // Opened again, as after a break: the key stays unlocked.
        EXPECT_NO_THROW(client.Connect("127.0.0.1", front.Port(), kConnectTimeoutMs));
        EXPECT_TRUE(client.Encrypted());
        client.Disconnect();
    }
    EXPECT_EQ(asks, 1);

    TTlsSettings wrong = asked;
    wrong.askPassphrase = [](QString& passphrase) {
        passphrase = QStringLiteral("guessed");
        return true;
    };
    TQtTcpClient client;
    std::string message;
    EXPECT_EQ(Attempt(client, front, wrong, message), TlsFailure::Files);
    EXPECT_NE(message.find("lässt sich mit dieser Passphrase nicht entschlüsseln"), std::string::npos) << message;
}

struct RefusalCase {
    const char* name;
    const char* certificate; // nullptr: none
    const char* ca; // the CA the client trusts
    const char* serverName; // nullptr: the host
    const char* serverOptions; // more OPENSSL-LISTEN options
    TlsFailure kind;
    const char* words; // in the message
};

// Each refusal in one line, with TLS 1.3 (the server judges the client after the handshake) and
// TLS 1.2 (within it).
const RefusalCase kRefusals[] = {
    {"NoClientCertificate", nullptr, "ca.crt", nullptr, "", TlsFailure::NoCertificateAccepted,
        "hat kein Zertifikat angenommen"},
    {"NoClientCertificateTls12", nullptr, "ca.crt", nullptr, "max-version=TLS1.2", TlsFailure::NoCertificateAccepted,
        "hat kein Zertifikat angenommen"},
    {"AnotherCasCertificate", "stranger", "ca.crt", nullptr, "", TlsFailure::UnknownCa,
        "kennt die CA des Zertifikats nicht"},
    {"ExpiredCertificate", "expired", "ca.crt", nullptr, "", TlsFailure::Expired,
        "lehnt das Zertifikat ab: abgelaufen"},
    {"ExpiredCertificateTls12", "expired", "ca.crt", nullptr, "max-version=TLS1.2", TlsFailure::Expired,
        "lehnt das Zertifikat ab: abgelaufen"},
    {"ServerFromAnotherCa", "read", "other-ca.crt", nullptr, "", TlsFailure::UnknownCa,
        "stammt nicht von der angegebenen CA"},
    {"ServerNameNotMatching", "read", "ca.crt", "controller.example", "", TlsFailure::NameMismatch,
        "gilt nicht für den Namen controller.example"},
    {"ServerOfferingOnlyTls11", "read", "ca.crt", nullptr,
        "min-version=TLS1.1,max-version=TLS1.1,cipher=DEFAULT@SECLEVEL=0", TlsFailure::Protocol,
        "bietet weder TLS 1.2 noch neuer an"},
};

void PrintTo(const RefusalCase& entry, std::ostream* out)
{
    *out << entry.name;
}

class TlsRefusalTest : public TlsHandshakeTest, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(TlsRefusalTest, SaysWhyInOneLine)
{
    const RefusalCase& entry = GetParam();
    TTlsFront front;
    QString error;
    ASSERT_TRUE(front.Start(*pki, kEcho, error, QString::fromLatin1(entry.serverOptions))) << error.toStdString();
    TTlsSettings settings = Client(entry.certificate, entry.ca);
    if (entry.serverName != nullptr)
        settings.serverName = QString::fromLatin1(entry.serverName);
    TQtTcpClient client;
    int connected = 0;
    client.onConnected = [&connected] { ++connected; };
    std::string message;
    EXPECT_EQ(Attempt(client, front, settings, message), entry.kind) << message;
    EXPECT_NE(message.find(entry.words), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_EQ(connected, 0);
    EXPECT_FALSE(client.Connected());
}

INSTANTIATE_TEST_SUITE_P(Refusals, TlsRefusalTest, ::testing::ValuesIn(kRefusals),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(TlsHandshakeTest, NamesAMissingFileBeforeConnecting)
{
    TTlsSettings settings = Client("read");
    settings.caFile = pki->Path(QStringLiteral("missing.crt"));
    TQtTcpClient client;
    client.UseTls(settings);
    try {
        client.Connect("127.0.0.1", 9, kConnectTimeoutMs); // nobody listens: the file is refused first
        FAIL() << "connected";
    } catch (const ETlsError& error) {
        EXPECT_EQ(error.Kind(), TlsFailure::Files);
        EXPECT_NE(std::string(error.what()).find("missing.crt"), std::string::npos) << error.what();
    }
}

} // namespace
