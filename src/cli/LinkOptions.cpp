#include "LinkOptions.h"

#include <QCommandLineParser>
#include <QStringList>

#include "Console.h"
#include "LineSettings.h"
#include "Session.h"

using namespace KmmExit;

namespace {

constexpr uint16_t kDefaultTcpPort = 8899;
constexpr uint8_t kDefaultSlave = 2;
constexpr uint32_t kMaxTimeoutMs = 600000;
constexpr uint32_t kMaxDelayMs = 60000;

QString BaudRateList()
{
    QStringList rates;
    for (const LineSpeed& speed : kLineSpeeds)
        rates << QString::number(speed.baudRate);
    return rates.join(QLatin1Char(' '));
}

QString LineFormatList()
{
    QStringList names;
    for (const LineFormat& format : kLineFormats)
        names << QString::fromLatin1(format.name);
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + TLinkOptions::tr(" oder ") + last;
}

// The row of the line table whose rate or name the option gives, -1 for none.
int LineSpeedOf(const QString& text)
{
    bool ok = false;
    const uint32_t rate = text.toUInt(&ok);
    for (int k = 0; ok && k < kLineSpeedCount; ++k) {
        if (kLineSpeeds[k].baudRate == rate)
            return k;
    }
    return -1;
}

int LineFormatOf(const QString& text)
{
    for (int k = 0; k < kLineFormatCount; ++k) {
        if (text.compare(QLatin1String(kLineFormats[k].name), Qt::CaseInsensitive) == 0)
            return k;
    }
    return -1;
}

// A time-out from the command line: empty for the default (0), else 1 to 600000 ms.
bool ParseTimeout(const QCommandLineParser& options, const QString& name, uint32_t& ms)
{
    ms = 0;
    if (!options.isSet(name))
        return true;
    bool ok = false;
    const uint32_t value = options.value(name).toUInt(&ok);
    if (!ok || value < 1 || value > kMaxTimeoutMs)
        return false;
    ms = value;
    return true;
}

int ApplyPacing(const QCommandLineParser& parser, TSession& session, bool scanTimeout)
{
    uint32_t timeoutMs = 0;
    uint32_t scanTimeoutMs = 0;
    if (!ParseTimeout(parser, QStringLiteral("timeout-ms"), timeoutMs))
        return Fail(kUsageError,
            TLinkOptions::tr("Ungültige Wartezeit \"%1\" (1 bis %2 ms).")
                .arg(parser.value(QStringLiteral("timeout-ms")))
                .arg(kMaxTimeoutMs));
    if (scanTimeout && !ParseTimeout(parser, QStringLiteral("scan-timeout-ms"), scanTimeoutMs))
        return Fail(kUsageError,
            TLinkOptions::tr("Ungültige Wartezeit \"%1\" (1 bis %2 ms).")
                .arg(parser.value(QStringLiteral("scan-timeout-ms")))
                .arg(kMaxTimeoutMs));
    uint32_t delayMs = 0;
    if (parser.isSet(QStringLiteral("delay-ms"))) {
        bool ok = false;
        delayMs = parser.value(QStringLiteral("delay-ms")).toUInt(&ok);
        if (!ok || delayMs > kMaxDelayMs)
            return Fail(kUsageError,
                TLinkOptions::tr("Ungültige Pause \"%1\" (0 bis %2 ms).")
                    .arg(parser.value(QStringLiteral("delay-ms")))
                    .arg(kMaxDelayMs));
    }
    session.SetPacing(!parser.isSet(QStringLiteral("paced")), timeoutMs, scanTimeoutMs, delayMs);
    return kDone;
}

// HOST[:PORT] of --tcp or --rtu-tcp; without a port `defaultPort`, or a usage error when that is 0.
int ParseHostPort(const QString& option, const QString& given, uint16_t defaultPort, QString& host, uint16_t& port)
{
    host = given;
    port = defaultPort;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const uint32_t number = host.mid(colon + 1).toUInt(&ok);
        if (!ok || number == 0 || number > 65535)
            return Fail(kUsageError, TLinkOptions::tr("Ungültiger Port in \"%1\".").arg(given));
        port = static_cast<uint16_t>(number);
        host.truncate(colon);
    } else if (defaultPort == 0) {
        return Fail(kUsageError, TLinkOptions::tr("Bitte den Port angeben: --%1 HOST:PORT.").arg(option));
    }
    if (host.isEmpty())
        return Fail(kUsageError, TLinkOptions::tr("Kein Host angegeben."));
    return kDone;
}

} // namespace

QList<QCommandLineOption> TLinkOptions::Options(Scope scope)
{
    if (scope == Scope::None)
        return {};
    const QString defaultBaud = QString::number(kLineSpeeds[kDefaultLineSpeed].baudRate);
    QList<QCommandLineOption> options{
        {QStringLiteral("tcp"), tr("Modbus TCP zu HOST, Port 8899 wenn nicht angegeben."),
            QStringLiteral("HOST[:PORT]")},
        {QStringLiteral("rtu-tcp"),
            tr("Modbus RTU über TCP zu einem Geräteserver (RS485-Ethernet-Umsetzer im transparenten Modus)."),
            QStringLiteral("HOST:PORT")},
        {QStringLiteral("port"), tr("Serielle Schnittstelle (USB-Seriennummer oder Pfad)."), tr("SCHNITTSTELLE")},
        {QStringLiteral("baud"), tr("Baudrate: %1 (wie das Fenster: %2).").arg(BaudRateList(), defaultBaud),
            QStringLiteral("RATE"), defaultBaud},
        {QStringLiteral("parity"), tr("Format: %1.").arg(LineFormatList()), QStringLiteral("FORMAT"),
            QString::fromLatin1(kLineFormats[kDefaultLineFormat].name)},
    };
    if (scope == Scope::Listen)
        return options;
    if (scope == Scope::Device)
        options.append({QStringLiteral("unit"), tr("Slave-Adresse der Ladesteuerung (Vorgabe 2)."), QStringLiteral("N"),
            QString::number(kDefaultSlave)});
    // Pacing by the wire is the default; the window's tick pacing stays available for a
    // controller that needs its pauses.
    options.append({QStringLiteral("paced"),
        tr("Im Takt des Fensters arbeiten (10 ms, Antwort nach drei ruhigen Takten), für eine "
           "Ladesteuerung, die die Pausen braucht. Ohne: jede Antwort gilt, sobald sie vollständig ist.")});
    options.append({QStringLiteral("timeout-ms"),
        tr("Wartezeit auf eine Antwort in ms (Vorgabe: wie im Fenster, 1500 für Blöcke, 2000 für "
           "Schreibbefehle, 1000 für die Identität)."),
        QStringLiteral("N")});
    options.append({QStringLiteral("delay-ms"),
        tr("Pause in ms zwischen dem Ende einer Abfrage und der nächsten (für Umsetzer und Ladesteuerungen, "
           "die sie brauchen; Vorgabe 0)."),
        QStringLiteral("N")});
    return options;
}

QCommandLineOption TLinkOptions::ScanTimeout()
{
    return {QStringLiteral("scan-timeout-ms"),
        tr("Wartezeit auf eine stumme Adresse in ms (Vorgabe: 200 über RS485 und RTU über TCP, 1000 über "
           "Modbus TCP)."),
        QStringLiteral("N")};
}

int TLinkOptions::Open(const QCommandLineParser& parser, TSession& session, bool scanTimeout)
{
    if (const int code = ApplyPacing(parser, session, scanTimeout); code != kDone)
        return code;
    const bool tcp = parser.isSet(QStringLiteral("tcp"));
    const bool rtuTcp = parser.isSet(QStringLiteral("rtu-tcp"));
    const bool serial = parser.isSet(QStringLiteral("port"));
    if (int{tcp} + int{rtuTcp} + int{serial} != 1)
        return Fail(kUsageError,
            tr("Bitte genau eine Verbindung angeben: --tcp HOST[:PORT], --rtu-tcp HOST:PORT oder --port "
               "SCHNITTSTELLE."));
    QString reason;
    if (tcp || rtuTcp) {
        const QString option = tcp ? QStringLiteral("tcp") : QStringLiteral("rtu-tcp");
        QString host;
        uint16_t port = 0;
        if (const int code = ParseHostPort(option, parser.value(option), tcp ? kDefaultTcpPort : 0, host, port);
            code != kDone)
            return code;
        return session.OpenTcp(host, port, tcp ? TcpFraming::Mbap : TcpFraming::Rtu, reason)
            ? kDone
            : Fail(kDeviceError, reason);
    }
    const int baud = LineSpeedOf(parser.value(QStringLiteral("baud")));
    if (baud < 0)
        return Fail(kUsageError, tr("Ungültige Baudrate \"%1\".").arg(parser.value(QStringLiteral("baud"))));
    const int parity = LineFormatOf(parser.value(QStringLiteral("parity")));
    if (parity < 0)
        return Fail(kUsageError,
            tr("Ungültiges Format \"%1\" (%2).").arg(parser.value(QStringLiteral("parity")), LineFormatList()));
    return session.OpenSerial(parser.value(QStringLiteral("port")), baud, parity, reason) ? kDone
                                                                                          : Fail(kDeviceError, reason);
}

int TLinkOptions::Connect(const QCommandLineParser& parser, TSession& session)
{
    bool ok = false;
    const uint32_t unit = parser.value(QStringLiteral("unit")).toUInt(&ok);
    if (!ok || unit < 1 || unit > 247)
        return Fail(
            kUsageError, tr("Ungültige Slave-Adresse \"%1\" (1 bis 247).").arg(parser.value(QStringLiteral("unit"))));
    if (const int code = Open(parser, session, false); code != kDone)
        return code;
    QString reason;
    return session.Connect(static_cast<uint8_t>(unit), reason) ? kDone : Fail(kDeviceError, reason);
}

int TLinkOptions::CheckFirmware(TSession& session)
{
    if (session.IsBootloader())
        return Fail(
            kDeviceError, tr("Die Ladesteuerung ist im Bootloader; Einstellungen gibt es nur bei laufender Firmware."));
    return kDone;
}
