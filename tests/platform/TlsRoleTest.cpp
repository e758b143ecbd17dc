#include <gtest/gtest.h>

#include <QSslCertificate>

#include "QtApplication.h"
#include "TlsFront.h"
#include "TlsRole.h"

namespace {

class TlsRoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pki = new TTestPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    static QSslCertificate Certificate(const char* name)
    {
        const QList<QSslCertificate> found = QSslCertificate::fromPath(pki->Path(QString::fromLatin1(name)));
        return found.isEmpty() ? QSslCertificate() : found.first();
    }
    static TTestPki* pki;
};
TTestPki* TlsRoleTest::pki = nullptr;

struct RoleCase {
    const char* file;
    const char* role;
};

TEST_F(TlsRoleTest, ReadsTheRoleOfEachClientCertificate)
{
    ASSERT_TRUE(pki->Ok()) << pki->Error().toStdString();
    const RoleCase cases[] = {
        {"read.crt", "read"},
        {"operate.crt", "operate"},
        {"service.crt", "service"},
        {"norole.crt", ""},
        {"server.crt", ""},
        {"stranger.crt", "read"},
    };
    for (const RoleCase& entry : cases) {
        const QSslCertificate certificate = Certificate(entry.file);
        ASSERT_FALSE(certificate.isNull()) << entry.file;
        QString role = QStringLiteral("unchanged");
        QString reason;
        EXPECT_TRUE(RoleOfCertificate(certificate, role, reason)) << entry.file;
        EXPECT_EQ(role.toStdString(), entry.role) << entry.file;
    }
}

TEST_F(TlsRoleTest, RefusesACertificateWithTwoRoles)
{
    ASSERT_TRUE(pki->Ok()) << pki->Error().toStdString();
    const QSslCertificate certificate = Certificate("tworoles.crt");
    ASSERT_FALSE(certificate.isNull());
    QString role = QStringLiteral("unchanged");
    QString reason;
    EXPECT_FALSE(RoleOfCertificate(certificate, role, reason));
    EXPECT_EQ(role, QStringLiteral("unchanged"));
    EXPECT_EQ(reason, QStringLiteral("Das Zertifikat nennt mehr als eine Rolle."));
}

} // namespace
