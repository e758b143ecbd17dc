#pragma once
#include <QString>
#include <functional>

#include "TcpClient.h"

// What a Modbus/TCP Security client presents and trusts: files, never the key's passphrase itself.
struct TTlsSettings {
    QString caFile; // the CA the server's certificate must chain to (PEM)
    QString certFile; // the client's certificate (PEM)
    QString keyFile; // its private key (PEM), possibly encrypted
    QString passphraseFile; // the key's passphrase on its first line; empty: ask, if a key needs one
    QString serverName; // the name checked against the server's certificate; empty: the host
    // Asked for the passphrase of an encrypted key no file unlocks; false when the user gives none.
    std::function<bool(QString& passphrase)> askPassphrase;
};

// Why a TLS connection did not come about, for whoever wants to tell the cases apart.
enum class TlsFailure {
    Files, // a CA, certificate or key file could not be read
    Expired, // a certificate has expired (the server's, or ours as the server says)
    NotYetValid, // a certificate is not valid yet
    UnknownCa, // a certificate does not chain to the CA trusted by the other side
    NameMismatch, // the server's certificate does not name the host or --tls-server-name
    NoCertificateAccepted, // the server took no client certificate: none given, or refused
    Protocol, // no common protocol version of TLS 1.2 or newer
    Other,
};

// A TLS failure in one German line (or its translation), with its kind.
class ETlsError : public ETcpError {
public:
    ETlsError(TlsFailure kind, const std::string& message)
        : ETcpError(message)
        , kind(kind)
    { }
    TlsFailure Kind() const { return kind; }

private:
    TlsFailure kind;
};
