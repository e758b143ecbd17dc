#include "LinkOptions.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "Console.h"
#include "LineSettings.h"
#include "Session.h"
#include "TlsSettings.h"

using namespace KmmExit;

namespace {

constexpr uint16_t kDefaultTcpPort = 8899;
constexpr uint16_t kDefaultTlsPort = 802; // Modbus/TCP Security
constexpr const char* kTlsFileOptions[]
    = {"tls-ca", "tls-cert", "tls-key", "tls-key-passphrase-file", "tls-server-name"};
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

// Asks for the key's passphrase on the terminal without echoing it; false when there is no
// terminal to ask on or nothing was typed.
bool AskPassphrase(const QString& keyFile, QString& passphrase)
{
#ifdef _WIN32
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode))
        return false;
    SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
#else
    termios saved{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0)
        return false;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
#endif
    std::fputs(TLinkOptions::tr("Passphrase für %1: ").arg(keyFile).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(static_cast<char>(c));
#ifdef _WIN32
    SetConsoleMode(input, mode);
#else
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
#endif
    std::fputs("\n", stderr);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    passphrase = QString::fromLocal8Bit(line);
    return !line.empty();
}

// The TLS options of --tls; a usage error when the CA is missing or one is given without --tls.
int ReadTls(const QCommandLineParser& parser, bool tls, TTlsSettings& settings)
{
    if (!tls) {
        for (const char* name : kTlsFileOptions) {
            if (parser.isSet(QLatin1String(name)))
                return Fail(kUsageError, TLinkOptions::tr("--%1 gilt nur mit --tls.").arg(QLatin1String(name)));
        }
        return kDone;
    }
    if (!parser.isSet(QStringLiteral("tls-ca")))
        return Fail(kUsageError, TLinkOptions::tr("--tls braucht --tls-ca DATEI, die CA des Servers."));
    if (parser.isSet(QStringLiteral("tls-cert")) != parser.isSet(QStringLiteral("tls-key")))
        return Fail(kUsageError, TLinkOptions::tr("--tls-cert und --tls-key gehören zusammen: bitte beide angeben."));
    settings.caFile = parser.value(QStringLiteral("tls-ca"));
    settings.certFile = parser.value(QStringLiteral("tls-cert"));
    settings.keyFile = parser.value(QStringLiteral("tls-key"));
    settings.passphraseFile = parser.value(QStringLiteral("tls-key-passphrase-file"));
    settings.serverName = parser.value(QStringLiteral("tls-server-name"));
    settings.askPassphrase
        = [keyFile = settings.keyFile](QString& passphrase) { return AskPassphrase(keyFile, passphrase); };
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
    // Modbus/TCP Security: offered by every command that reaches a controller over Modbus TCP.
    options.append({
        {QStringLiteral("tls"), tr("Modbus/TCP Security (TLS) zu HOST, Port 802 wenn nicht angegeben."),
            QStringLiteral("HOST[:PORT]")},
        {QStringLiteral("tls-ca"), tr("Mit --tls: die CA, von der das Zertifikat des Servers stammen muss (PEM)."),
            tr("DATEI")},
        {QStringLiteral("tls-cert"), tr("Mit --tls: das eigene Zertifikat (PEM), mit seiner Rolle."), tr("DATEI")},
        {QStringLiteral("tls-key"), tr("Mit --tls: der Schlüssel zum eigenen Zertifikat (PEM)."), tr("DATEI")},
        {QStringLiteral("tls-key-passphrase-file"),
            tr("Mit --tls: die Passphrase des Schlüssels in der ersten Zeile dieser Datei (sonst wird sie "
               "am Terminal erfragt)."),
            tr("DATEI")},
        {QStringLiteral("tls-server-name"),
            tr("Mit --tls: der Name, auf den das Zertifikat des Servers lauten muss (Vorgabe: HOST)."),
            QStringLiteral("NAME")},
    });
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
    const bool tls = parser.isSet(QStringLiteral("tls"));
    if (int{tcp} + int{rtuTcp} + int{serial} + int{tls} != 1)
        return Fail(kUsageError,
            tls ? tr("Bitte genau eine Verbindung angeben: --tls HOST[:PORT] oder eine der anderen.")
                : tr("Bitte genau eine Verbindung angeben: --tcp HOST[:PORT], --rtu-tcp HOST:PORT oder --port "
                     "SCHNITTSTELLE."));
    TTlsSettings tlsSettings;
    if (const int code = ReadTls(parser, tls, tlsSettings); code != kDone)
        return code;
    QString reason;
    if (tls) {
        QString host;
        uint16_t port = 0;
        if (const int code
            = ParseHostPort(QStringLiteral("tls"), parser.value(QStringLiteral("tls")), kDefaultTlsPort, host, port);
            code != kDone)
            return code;
        session.UseTls(tlsSettings);
        return session.OpenTcp(host, port, TcpFraming::Mbap, reason) ? kDone : Fail(kDeviceError, reason);
    }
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
