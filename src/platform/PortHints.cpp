/*
 * Turns the cause of a failed port opening into one translated sentence saying what to do next.
 * The system is decided first, then the cause, and for a missing port also the reader, since the
 * window has a button to refresh and the command line has a command. The port name is filled in
 * after translation, so the lookup key stays the same for every port.
 */
#include "PortHints.h"

#include <QCoreApplication>

namespace {
// Windows reports a port held by another program as "access denied", and its adapters get their
// COM numbers in the Device Manager.
QString WindowsPortOpenHint(TQtSerialDriver::OpenFailure failure, const QString& port, HintReader reader)
{
    switch (failure) {
    case TQtSerialDriver::OpenFailure::Permission:
    case TQtSerialDriver::OpenFailure::Busy:
        return QCoreApplication::translate("PortHints",
            "%1 wird von einem anderen Programm benutzt: das andere Programm (Terminal, Modbus-Werkzeug, eine zweite "
            "Kopie dieses Programms) schließen und erneut versuchen.")
            .arg(port);
    case TQtSerialDriver::OpenFailure::Missing:
        return reader == HintReader::Window
            ? QCoreApplication::translate("PortHints",
                "%1 ist nicht vorhanden: Adapter einstecken, seine COM-Nummer im Geräte-Manager unter \"Anschlüsse "
                "(COM & LPT)\" nachsehen und \"1. Aktualisieren\" klicken.")
                  .arg(port)
            : QCoreApplication::translate("PortHints",
                "%1 ist nicht vorhanden: Adapter einstecken und seine COM-Nummer im Geräte-Manager unter "
                "\"Anschlüsse (COM & LPT)\" nachsehen; \"kmm ports\" listet die Schnittstellen.")
                  .arg(port);
    // None and Other end here; the empty string tells the caller there is no advice to show.
    default:
        return QString();
    }
}
} // namespace

// The system is a parameter with the build's platform as default, so the texts of either system
// can be requested on both.
QString PortOpenHint(TQtSerialDriver::OpenFailure failure, const QString& port, HintReader reader, HintSystem system)
{
    if (system == HintSystem::Windows)
        return WindowsPortOpenHint(failure, port, reader);
    switch (failure) {
    // On Unix the driver reports this when its own trial open ends in EACCES or EPERM.
    case TQtSerialDriver::OpenFailure::Permission:
        return QCoreApplication::translate("PortHints",
            "Keine Berechtigung für %1: Benutzer in die Gruppe dialout aufnehmen und neu anmelden, "
            "oder die udev-Regel des Programms installieren.")
            .arg(port);
    // Differs from Permission in that the driver's trial open succeeded although Qt's was refused,
    // or ended in EBUSY; group membership would not help here.
    case TQtSerialDriver::OpenFailure::Busy:
        return QCoreApplication::translate(
            "PortHints", "%1 wird von einem anderen Programm benutzt: dieses Programm beenden und erneut versuchen.")
            .arg(port);
    case TQtSerialDriver::OpenFailure::Missing:
        // The button exists only in the window, so any other reader is pointed to the listing
        // command.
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
