#include "PortHints.h"

#include <QCoreApplication>

QString PortOpenHint(TQtSerialDriver::OpenFailure failure, const QString& port, HintReader reader)
{
    switch (failure) {
    case TQtSerialDriver::OpenFailure::Permission:
        return QCoreApplication::translate("PortHints",
            "Keine Berechtigung für %1: Benutzer in die Gruppe dialout aufnehmen und neu anmelden, "
            "oder die udev-Regel des Programms installieren.")
            .arg(port);
    case TQtSerialDriver::OpenFailure::Busy:
        return QCoreApplication::translate(
            "PortHints", "%1 wird von einem anderen Programm benutzt: dieses Programm beenden und erneut versuchen.")
            .arg(port);
    case TQtSerialDriver::OpenFailure::Missing:
        return reader == HintReader::Window
            ? QCoreApplication::translate(
                "PortHints", "%1 ist nicht vorhanden: Adapter einstecken und \"1. Aktualisieren\" klicken.")
                  .arg(port)
            : QCoreApplication::translate(
                "PortHints", "%1 ist nicht vorhanden: Adapter einstecken; \"kmm ports\" listet die Schnittstellen.")
                  .arg(port);
    default:
        return QString();
    }
}
