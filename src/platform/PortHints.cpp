#include "PortHints.h"

QString PortOpenHint(TQtSerialDriver::OpenFailure failure, const QString& port, HintReader reader)
{
    switch (failure) {
    case TQtSerialDriver::OpenFailure::Permission:
        return QStringLiteral("Keine Berechtigung für %1: Benutzer in die Gruppe dialout aufnehmen und neu anmelden, "
                              "oder die udev-Regel des Programms installieren.")
            .arg(port);
    case TQtSerialDriver::OpenFailure::Busy:
        return QStringLiteral(
            "%1 wird von einem anderen Programm benutzt: dieses Programm beenden und erneut versuchen.")
            .arg(port);
    case TQtSerialDriver::OpenFailure::Missing:
        return reader == HintReader::Window
            ? QStringLiteral("%1 ist nicht vorhanden: Adapter einstecken und \"1. Aktualisieren\" klicken.").arg(port)
            : QStringLiteral("%1 ist nicht vorhanden: Adapter einstecken; \"kmm ports\" listet die Schnittstellen.")
                  .arg(port);
    default:
        return QString();
    }
}
