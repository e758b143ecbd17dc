#pragma once
#include <QSslConfiguration>
#include <QString>
#include <optional>

#include "TlsSettings.h"

class QSslSocket;

// The client's side of Modbus/TCP Security: TLS 1.2 or newer, the server checked against the
// given CA only, the client's certificate and key presented.
namespace TlsHandshake {

// The configuration of `settings`, or ETlsError (Files) naming the file that cannot be used.
QSslConfiguration ClientConfiguration(const TTlsSettings& settings);

// Why the handshake of `socket` with `peerName` failed, in one line: from our check of the server's
// certificate, else from the server's fatal `alert`; `timedOut` when it ran out of time.
ETlsError Failure(
    const QSslSocket& socket, std::optional<QSsl::AlertType> alert, const QString& peerName, bool timedOut);

} // namespace TlsHandshake
