/*
 * Decides whether changed RS485 settings cut the current link and, if so, words the advice for
 * reconnecting. A new address alone gives no advice, because the line itself still works.
 */
#include "LineChange.h"

#include <QCoreApplication>

QString LineChangeAdvice(const LineChange& change)
{
    const bool baud = change.newBaud != change.oldBaud;
    const bool format = change.newFormat.compare(change.oldFormat, Qt::CaseInsensitive) != 0;
    if (!change.serial || (!baud && !format))
        return QString();
    QString what;
    if (baud && format)
        what = QCoreApplication::translate("Kmm", "Baudrate und Format");
    else if (baud)
        what = QCoreApplication::translate("Kmm", "Baudrate");
    else
        what = QCoreApplication::translate("Kmm", "Format");
    // Markers 2 to 4 occur twice, and each arg call fills both places, so the sentence and the
    // suggested command cannot differ.
    return QCoreApplication::translate("Kmm",
        "%1 der Ladesteuerung geändert: Sie antwortet jetzt mit %2 Baud, %3 an Adresse %4, über "
        "diese Verbindung (%5 Baud, %6) nicht mehr; nicht zurückgelesen. Weiter mit: kmm --port %7 "
        "--baud %2 --parity %3 --unit %4 read")
        .arg(what)
        .arg(change.newBaud)
        .arg(change.newFormat.toUpper())
        .arg(change.newAddress)
        .arg(change.oldBaud)
        .arg(change.oldFormat.toUpper(), change.port);
}
