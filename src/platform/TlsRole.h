#pragma once
#include <QString>

class QSslCertificate;

// The Modbus role of a client certificate (extension 1.3.6.1.4.1.50316.802.1, a UTF8String).
// True with the role, or with an empty role when the certificate has none; false with the
// reason when the extension is there twice or does not hold a UTF8String.
bool RoleOfCertificate(const QSslCertificate& certificate, QString& role, QString& reason);
