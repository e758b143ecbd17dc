#pragma once
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <memory>
#include <vector>

#include "Roles.h"
#include "ServeSettings.h"

class QSslServer;
class QSslSocket;
class QSocketNotifier;

// The files of the gateway's Modbus/TCP Security front.
struct TTlsGatewayFiles {
    QString caFile; // the CA every client certificate must chain to
    QString certFile; // the gateway's certificate (PEM, may carry its chain)
    QString keyFile; // its private key; neither group nor others may read it
    QString passphraseFile; // the key's passphrase on its first line; empty: the key is not encrypted

    static TTlsGatewayFiles Of(const ServeSettings& settings)
    {
        return {QString::fromStdString(settings.tlsCa), QString::fromStdString(settings.tlsCert),
            QString::fromStdString(settings.tlsKey), QString::fromStdString(settings.tlsKeyPassphraseFile)};
    }
};

// The Modbus/TCP Security front of `kmm serve`: TLS 1.2 or newer, a client certificate that chains
// to the CA required in the handshake, the client's role from that certificate. A client that
// passes is handed on as Accepted with its subject and role; every refusal is told once.
class TTlsGatewayFront : public QObject {
    Q_OBJECT
public:
    explicit TTlsGatewayFront(TRoles roles, QObject* parent = nullptr);
    ~TTlsGatewayFront() override;

    // Reads and checks the files; false with one German line per fault. The configuration only
    // changes when every file is sound.
    bool Load(const TTlsGatewayFiles& files, QStringList& faults);
    // Listens on address:port (more than once for more addresses) with the loaded files; false with one German line.
    bool Listen(const QHostAddress& address, quint16 port, QString& fault);
    quint16 Port() const; // of the first address
    // Re-reads the files given to Load: new connections get them, connected clients keep theirs.
    bool Reload(QStringList& faults);
    // Reloads on every SIGHUP while this front lives (POSIX only).
    void ReloadOnHangup();
    // Handshakes allowed at once beyond which new connections wait in the kernel (before Listen).
    void SetMaxHandshakes(int count);

    // The subject of a certificate as one line ("/O=KORVANTE Test/CN=read client").
    static QString SubjectOf(const QSslSocket& socket);

signals:
    // A client through the handshake with a granted role; the receiver owns the socket from now on.
    void Accepted(QSslSocket* socket, const QString& subject, const QString& role);
    // A client refused in or after the handshake: "ADDR:PORT" or the subject, and why.
    void Refused(const QString& client, const QString& reason);
    // The files were re-read on SIGHUP: ok, or the faults (the previous files stay in use).
    void Reloaded(bool ok, const QStringList& faults);

private:
    void Take(QSslServer* server);
    void Refuse(QSslSocket* socket, const QString& reason);
    void OnHangup();
    static void ReturnFreedMemory();

    TRoles roles;
    TTlsGatewayFiles files;
    QSslConfiguration configuration;
    std::vector<QSslServer*> servers;
    int maxHandshakes = 128;
    int liveSockets = 0; // in the handshake or handed on, until deleted
    QSocketNotifier* hangup = nullptr;
    int hangupPipe[2] = {-1, -1};
};
