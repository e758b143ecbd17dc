#include "TlsHandshake.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace {

std::string Text(const QString& text)
{
    return text.toUtf8().toStdString();
}

[[noreturn]] void FileFailure(const QString& message)
{
    throw ETlsError(TlsFailure::Files, Text(message));
}

QList<QSslCertificate> Certificates(const QString& path, const char* what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FileFailure(QCoreApplication::translate("TlsHandshake", "%1 %2 lässt sich nicht öffnen: %3")
                        .arg(QCoreApplication::translate("TlsHandshake", what), path, file.errorString()));
    QList<QSslCertificate> found = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (found.isEmpty())
        FileFailure(QCoreApplication::translate("TlsHandshake", "%1 %2 enthält kein Zertifikat (PEM).")
                        .arg(QCoreApplication::translate("TlsHandshake", what), path));
    return found;
}

// The first line of the passphrase file, without its line end.
QByteArray PassphraseFrom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FileFailure(QCoreApplication::translate("TlsHandshake", "Die Passphrase-Datei %1 lässt sich nicht öffnen: %2")
                        .arg(path, file.errorString()));
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

QSslKey KeyOf(const QByteArray& pem, const QByteArray& passphrase)
{
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey, passphrase);
        if (!key.isNull())
            return key;
    }
    return {};
}

QSslKey PrivateKey(const TTlsSettings& settings)
{
    QFile file(settings.keyFile);
    if (!file.open(QIODevice::ReadOnly))
        FileFailure(QCoreApplication::translate("TlsHandshake", "Der Schlüssel %1 lässt sich nicht öffnen: %2")
                        .arg(settings.keyFile, file.errorString()));
    const QByteArray pem = file.readAll();
    const bool encrypted = pem.contains("ENCRYPTED");
    QByteArray passphrase;
    if (encrypted && !settings.passphraseFile.isEmpty()) {
        passphrase = PassphraseFrom(settings.passphraseFile);
    } else if (encrypted && settings.askPassphrase) {
        QString asked;
        if (!settings.askPassphrase(asked))
            FileFailure(QCoreApplication::translate(
                "TlsHandshake", "Ohne Passphrase lässt sich der Schlüssel %1 nicht verwenden.")
                            .arg(settings.keyFile));
        passphrase = asked.toUtf8();
    } else if (encrypted) {
        FileFailure(QCoreApplication::translate(
            "TlsHandshake", "Der Schlüssel %1 ist verschlüsselt: bitte die Passphrase-Datei angeben.")
                        .arg(settings.keyFile));
    }
    QSslKey key = KeyOf(pem, passphrase);
    if (key.isNull())
        FileFailure(encrypted
                ? QCoreApplication::translate(
                    "TlsHandshake", "Der Schlüssel %1 lässt sich mit dieser Passphrase nicht entschlüsseln.")
                      .arg(settings.keyFile)
                : QCoreApplication::translate("TlsHandshake", "Der Schlüssel %1 ist kein privater Schlüssel (PEM).")
                      .arg(settings.keyFile));
    return key;
}

bool AlertSays(const QString& reason, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (reason.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

namespace TlsHandshake {

QSslConfiguration ClientConfiguration(const TTlsSettings& settings)
{
    if (!QSslSocket::supportsSsl())
        throw ETlsError(TlsFailure::Other,
            Text(QCoreApplication::translate(
                "TlsHandshake", "TLS ist nicht verfügbar: kein TLS-Backend (OpenSSL) gefunden.")));
    if (settings.caFile.isEmpty())
        FileFailure(QCoreApplication::translate("TlsHandshake", "Für TLS fehlt die CA-Datei."));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setCaCertificates(Certificates(settings.caFile, QT_TRANSLATE_NOOP("TlsHandshake", "Die CA-Datei")));
    if (settings.certFile.isEmpty() != settings.keyFile.isEmpty())
        FileFailure(QCoreApplication::translate(
            "TlsHandshake", "Zertifikat und Schlüssel gehören zusammen: bitte beide angeben."));
    if (!settings.certFile.isEmpty()) {
        const QList<QSslCertificate> chain
            = Certificates(settings.certFile, QT_TRANSLATE_NOOP("TlsHandshake", "Die Zertifikatsdatei"));
        configuration.setLocalCertificateChain(chain);
        configuration.setPrivateKey(PrivateKey(settings));
    }
    // Under TLS 1.3 the server judges our certificate after the handshake; its session ticket says it did.
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    return configuration;
}

ETlsError Failure(
    const QSslSocket& socket, std::optional<QSsl::AlertType> alert, const QString& peerName, bool timedOut)
{
    // Our own verdict on the server's certificate comes first: it is the most precise.
    for (const QSslError& error : socket.sslHandshakeErrors()) {
        switch (error.error()) {
        case QSslError::CertificateExpired:
            return {TlsFailure::Expired,
                Text(QCoreApplication::translate("TlsHandshake", "TLS: Das Zertifikat des Servers ist abgelaufen."))};
        case QSslError::CertificateNotYetValid:
            return {TlsFailure::NotYetValid,
                Text(QCoreApplication::translate(
                    "TlsHandshake", "TLS: Das Zertifikat des Servers ist noch nicht gültig."))};
        case QSslError::HostNameMismatch:
            return {TlsFailure::NameMismatch,
                Text(QCoreApplication::translate(
                    "TlsHandshake", "TLS: Das Zertifikat des Servers gilt nicht für den Namen %1.")
                         .arg(peerName))};
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::CertificateUntrusted:
            return {TlsFailure::UnknownCa,
                Text(QCoreApplication::translate(
                    "TlsHandshake", "TLS: Das Zertifikat des Servers stammt nicht von der angegebenen CA."))};
        default:
            break;
        }
    }
    // Otherwise the server's alert, as Qt reports it or, failing that, as OpenSSL words it.
    const QString reason = socket.errorString();
    const auto said = [&](QSsl::AlertType type, std::initializer_list<const char*> words) {
        return alert == type || AlertSays(reason, words);
    };
    if (said(QSsl::AlertType::CertificateExpired, {"certificate expired"}))
        return {TlsFailure::Expired,
            Text(QCoreApplication::translate("TlsHandshake", "TLS: Der Server lehnt das Zertifikat ab: abgelaufen."))};
    if (said(QSsl::AlertType::UnknownCa, {"unknown ca"}))
        return {TlsFailure::UnknownCa,
            Text(QCoreApplication::translate("TlsHandshake", "TLS: Der Server kennt die CA des Zertifikats nicht."))};
    if (said(QSsl::AlertType::ProtocolVersion, {"protocol version", "unsupported protocol", "wrong version number"}))
        return {TlsFailure::Protocol,
            Text(QCoreApplication::translate("TlsHandshake", "TLS: Der Server bietet weder TLS 1.2 noch neuer an."))};
    for (const QSsl::AlertType refusal : {QSsl::AlertType::CertificateRequired, QSsl::AlertType::BadCertificate,
             QSsl::AlertType::HandshakeFailure, QSsl::AlertType::CertificateUnknown,
             QSsl::AlertType::UnsupportedCertificate, QSsl::AlertType::AccessDenied}) {
        if (said(refusal,
                {"certificate required", "bad certificate", "handshake failure", "certificate unknown",
                    "unsupported certificate", "access denied"}))
            return {TlsFailure::NoCertificateAccepted,
                Text(QCoreApplication::translate("TlsHandshake",
                    "TLS: Der Server hat kein Zertifikat angenommen (keines angegeben oder abgelehnt)."))};
    }
    if (timedOut)
        return {TlsFailure::Other,
            Text(QCoreApplication::translate("TlsHandshake", "TLS: Zeitüberschreitung beim Handshake."))};
    return {TlsFailure::Other,
        Text(QCoreApplication::translate("TlsHandshake", "TLS-Handshake fehlgeschlagen: %1").arg(reason))};
}

} // namespace TlsHandshake
