#include "TlsGatewayFront.h"

#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <algorithm>

#include "Text.h"
#include "TlsFiles.h"
#include "TlsRole.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* kContext = "TTlsGatewayFront";
constexpr int kHandshakeTimeoutMs = 5000;
constexpr qint64 kMaxPemBytes = 1 << 20;
const char* const kToldProperty = "kmmRefusalTold";

QString Say(const char* text, std::initializer_list<std::string> values)
{
    return QString::fromStdString(FillText(TrText(kContext, text), values));
}

std::string Std(const QString& text)
{
    return text.toStdString();
}

// The PEM file behind a setting, or a fault naming it.
bool ReadPem(const char* setting, const QString& path, QByteArray& data, QStringList& faults)
{
    QFile file(path);
    if (path.isEmpty()) {
        faults << Say(KMM_TEXT("TTlsGatewayFront", "%1: keine Datei angegeben."), {setting});
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        faults << Say(KMM_TEXT("TTlsGatewayFront", "%1: %2 lässt sich nicht lesen (%3)."),
            {setting, Std(path), Std(file.errorString())});
        return false;
    }
    data = file.read(kMaxPemBytes + 1);
    if (data.size() > kMaxPemBytes) {
        faults << Say(KMM_TEXT("TTlsGatewayFront", "%1: %2 ist größer als 1 MiB."), {setting, Std(path)});
        return false;
    }
    return true;
}

// Certificates from a PEM file, at least one, none of them outside its validity now.
bool ReadCertificates(
    const char* setting, const QString& path, QList<QSslCertificate>& certificates, QStringList& faults)
{
    QByteArray data;
    if (!ReadPem(setting, path, data, faults))
        return false;
    const QList<QSslCertificate> read = QSslCertificate::fromData(data, QSsl::Pem);
    if (read.isEmpty()) {
        faults << Say(KMM_TEXT("TTlsGatewayFront", "%1: %2 enthält kein Zertifikat (PEM)."), {setting, Std(path)});
        return false;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QSslCertificate& first = read.first();
    if (first.expiryDate() < now) {
        faults << Say(KMM_TEXT("TTlsGatewayFront", "%1: das Zertifikat in %2 ist seit %3 abgelaufen."),
            {setting, Std(path), Std(first.expiryDate().toString(Qt::ISODate))});
        return false;
    }
    if (first.effectiveDate() > now) {
        faults << Say(KMM_TEXT("TTlsGatewayFront", "%1: das Zertifikat in %2 gilt erst ab %3."),
            {setting, Std(path), Std(first.effectiveDate().toString(Qt::ISODate))});
        return false;
    }
    certificates = read;
    return true;
}

bool ReadKey(const TTlsGatewayFiles& files, QSslKey& key, QStringList& faults)
{
    std::string fault;
    if (!CheckSecretFile("tls-key", Std(files.keyFile), fault)) {
        faults << QString::fromStdString(fault);
        return false;
    }
    std::string passphrase;
    if (!files.passphraseFile.isEmpty() && !ReadPassphraseFile(Std(files.passphraseFile), passphrase, fault)) {
        faults << QString::fromStdString(fault);
        return false;
    }
    QByteArray data;
    if (!ReadPem("tls-key", files.keyFile, data, faults))
        return false;
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey read(data, algorithm, QSsl::Pem, QSsl::PrivateKey, QByteArray::fromStdString(passphrase));
        if (!read.isNull()) {
            key = read;
            return true;
        }
    }
    faults << Say(KMM_TEXT("TTlsGatewayFront",
                      "tls-key: %1 ist kein privater Schlüssel (PEM), oder das Passwort aus tls-key-passphrase-file "
                      "passt nicht."),
        {Std(files.keyFile)});
    return false;
}

// Why the handshake refused a client certificate, as the audit tells it (English, as all its reasons).
QString ReasonOf(const QList<QSslError>& errors)
{
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::NoPeerCertificate:
            return QStringLiteral("no client certificate");
        case QSslError::CertificateExpired:
            return QStringLiteral("client certificate expired");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("client certificate not yet valid");
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::CertificateSignatureFailed:
            return QStringLiteral("client certificate from an unknown CA");
        default:
            break;
        }
    }
    return errors.isEmpty() ? QString() : QStringLiteral("handshake: ") + errors.first().errorString();
}

// A handshake that OpenSSL itself ended: a missing certificate told apart, anything else as said.
QString HandshakeReason(const QSslSocket& socket)
{
    const QString said = socket.errorString();
    if (said.contains(QLatin1String("did not return a certificate")))
        return QStringLiteral("no client certificate");
    return QStringLiteral("handshake: ") + said;
}

QString PeerOf(const QSslSocket* socket)
{
    return QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
}

#ifndef _WIN32
int hangupWriteEnd = -1;

extern "C" void NoteHangup(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(hangupWriteEnd, &byte, 1);
}
#endif

} // namespace

TTlsGatewayFront::TTlsGatewayFront(TRoles roles, QObject* parent)
    : QObject(parent)
    , roles(std::move(roles))
{ }

TTlsGatewayFront::~TTlsGatewayFront()
{
#ifndef _WIN32
    if (hangup != nullptr) {
        std::signal(SIGHUP, SIG_DFL);
        hangupWriteEnd = -1;
        ::close(hangupPipe[0]);
        ::close(hangupPipe[1]);
    }
#endif
}

bool TTlsGatewayFront::Load(const TTlsGatewayFiles& given, QStringList& faults)
{
    const qsizetype before = faults.size();
    QList<QSslCertificate> cas;
    QList<QSslCertificate> chain;
    QSslKey key;
    ReadCertificates("tls-ca", given.caFile, cas, faults);
    ReadCertificates("tls-cert", given.certFile, chain, faults);
    ReadKey(given, key, faults);
    if (faults.size() != before)
        return false;
    QSslConfiguration loaded = QSslConfiguration::defaultConfiguration();
    loaded.setProtocol(QSsl::TlsV1_2OrLater);
    loaded.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // A certificate that fails, or none, ends the handshake with an alert, before any request.
    loaded.setHandshakeMustInterruptOnError(true);
    loaded.setMissingCertificateIsFatal(true);
    loaded.setCaCertificates(cas);
    loaded.setLocalCertificateChain(chain);
    loaded.setPrivateKey(key);
    files = given;
    configuration = loaded;
    for (QSslServer* server : servers)
        server->setSslConfiguration(configuration);
    return true;
}

bool TTlsGatewayFront::Listen(const QHostAddress& address, quint16 port, QString& fault)
{
    auto* server = new QSslServer(this);
    server->setSslConfiguration(configuration);
    server->setHandshakeTimeout(kHandshakeTimeoutMs);
    server->setMaxPendingConnections(maxHandshakes);
    server->setListenBacklogSize(maxHandshakes);
    if (!server->listen(address, port)) {
        fault = Say(KMM_TEXT("TTlsGatewayFront", "tls: %1:%2 lässt sich nicht öffnen (%3)."),
            {Std(address.toString()), std::to_string(port), Std(server->errorString())});
        delete server;
        return false;
    }
    connect(server, &QSslServer::pendingConnectionAvailable, this, [this, server] { Take(server); });
    connect(server, &QSslServer::sslErrors, this,
        [this](QSslSocket* socket, const QList<QSslError>& errors) { Refuse(socket, ReasonOf(errors)); });
    connect(server, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket* socket) {
        ++liveSockets;
        connect(socket, &QObject::destroyed, this, [this] {
            if (--liveSockets == 0)
                ReturnFreedMemory();
        });
    });
    connect(server, &QSslServer::handshakeInterruptedOnError, this,
        [this](QSslSocket* socket, const QSslError& error) { Refuse(socket, ReasonOf({error})); });
    connect(server, &QSslServer::errorOccurred, this,
        [this](QSslSocket* socket, QAbstractSocket::SocketError) { Refuse(socket, HandshakeReason(*socket)); });
    servers.push_back(server);
    return true;
}

quint16 TTlsGatewayFront::Port() const
{
    return servers.empty() ? 0 : servers.front()->serverPort();
}

bool TTlsGatewayFront::Reload(QStringList& faults)
{
    return Load(files, faults);
}

void TTlsGatewayFront::ReturnFreedMemory()
{
#ifdef __GLIBC__
    // Each TLS connection's buffers come from the heap; once all have gone, give the pages back.
    malloc_trim(0);
#endif
}

void TTlsGatewayFront::SetMaxHandshakes(int count)
{
    maxHandshakes = count;
}

void TTlsGatewayFront::ReloadOnHangup()
{
#ifndef _WIN32
    if (hangup != nullptr || ::pipe2(hangupPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    hangupWriteEnd = hangupPipe[1];
    hangup = new QSocketNotifier(hangupPipe[0], QSocketNotifier::Read, this);
    connect(hangup, &QSocketNotifier::activated, this, &TTlsGatewayFront::OnHangup);
    struct sigaction action { };
    action.sa_handler = NoteHangup;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
#endif
}

void TTlsGatewayFront::OnHangup()
{
#ifndef _WIN32
    char bytes[64];
    while (::read(hangupPipe[0], bytes, sizeof bytes) > 0) { }
#endif
    QStringList faults;
    const bool ok = Reload(faults);
    emit Reloaded(ok, faults);
}

QString TTlsGatewayFront::SubjectOf(const QSslSocket& socket)
{
    // The usual attributes in the order certificates name them, any others after them.
    static const QByteArray kOrder[] = {"C", "ST", "L", "O", "OU", "CN"};
    const QSslCertificate certificate = socket.peerCertificate();
    QList<QByteArray> attributes = certificate.subjectInfoAttributes();
    std::stable_sort(attributes.begin(), attributes.end(), [](const QByteArray& a, const QByteArray& b) {
        const auto rank = [](const QByteArray& name) {
            return std::find(std::begin(kOrder), std::end(kOrder), name) - std::begin(kOrder);
        };
        return rank(a) < rank(b);
    });
    QString subject;
    for (const QByteArray& attribute : attributes) {
        for (const QString& value : certificate.subjectInfo(attribute))
            subject += QStringLiteral("/%1=%2").arg(QString::fromLatin1(attribute), value);
    }
    for (QChar& c : subject) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return subject;
}

void TTlsGatewayFront::Take(QSslServer* server)
{
    while (server->hasPendingConnections()) {
        QTcpSocket* next = server->nextPendingConnection();
        auto* socket = qobject_cast<QSslSocket*>(next);
        if (socket == nullptr) {
            next->deleteLater();
            continue;
        }
        socket->setParent(this);
        QString certificateRole;
        QString why;
        if (!RoleOfCertificate(socket->peerCertificate(), certificateRole, why)) {
            Refuse(socket, why);
            continue;
        }
        std::string role;
        std::string reason;
        if (!roles.RoleOfCertificate(Std(certificateRole), role, reason)) {
            Refuse(socket, QString::fromStdString(reason));
            continue;
        }
        emit Accepted(socket, SubjectOf(*socket), QString::fromStdString(role));
    }
}

void TTlsGatewayFront::Refuse(QSslSocket* socket, const QString& reason)
{
    if (socket->property(kToldProperty).toBool())
        return;
    socket->setProperty(kToldProperty, true);
    const QString subject = socket->isEncrypted() ? SubjectOf(*socket) : QString();
    const QString client = subject.isEmpty() ? PeerOf(socket) : subject;
    // A refused client is cut off at once; sockets still in the handshake belong to the server.
    if (socket->isEncrypted()) {
        socket->abort();
        socket->deleteLater();
    }
    emit Refused(client, reason);
}
