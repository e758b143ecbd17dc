#include "TlsRole.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslCertificateExtension>
#include <QStringDecoder>

namespace {
constexpr const char* kRoleOid = "1.3.6.1.4.1.50316.802.1";
constexpr uint8_t kUtf8StringTag = 0x0C;

// The content of one DER UTF8String that fills `der` exactly; false when it is anything else.
bool Utf8StringOf(const QByteArray& der, QString& text)
{
    if (der.size() < 2 || static_cast<uint8_t>(der[0]) != kUtf8StringTag)
        return false;
    qsizetype at = 1;
    qsizetype length = static_cast<uint8_t>(der[at++]);
    if (length & 0x80) {
        const qsizetype octets = length & 0x7F;
        if (octets < 1 || octets > 3 || der.size() < at + octets)
            return false;
        length = 0;
        for (int k = 0; k < octets; ++k)
            length = (length << 8) | static_cast<uint8_t>(der[at++]);
    }
    if (der.size() - at != length)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    text = decoder(der.mid(at));
    return !decoder.hasError();
}
} // namespace

bool RoleOfCertificate(const QSslCertificate& certificate, QString& role, QString& reason)
{
    QString found;
    int count = 0;
    for (const QSslCertificateExtension& extension : certificate.extensions()) {
        if (extension.oid() != QLatin1String(kRoleOid))
            continue;
        if (++count > 1) {
            reason = QCoreApplication::translate("TlsRole", "Das Zertifikat nennt mehr als eine Rolle.");
            return false;
        }
        if (!Utf8StringOf(extension.value().toByteArray(), found)) {
            reason = QCoreApplication::translate("TlsRole", "Die Rolle im Zertifikat ist kein UTF8String.");
            return false;
        }
    }
    role = found;
    return true;
}
