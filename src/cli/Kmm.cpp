#include "Kmm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <unistd.h>

#include "Catalog.h"
#include "Language.h"
#include "LineChange.h"
#include "LineSettings.h"
#include "ListenCommand.h"
#include "Manager.h"
#include "SaveFile.h"
#include "Session.h"
#include "SettingsBackup.h"
#include "Update.h"
#include "Watch.h"

#ifndef KMM_VERSION
#define KMM_VERSION "unbekannt"
#endif

namespace {

constexpr uint16_t kDefaultTcpPort = 8899;
constexpr uint8_t kDefaultSlave = 2;
constexpr int kWriteTimeoutMs = 5000;
constexpr uint32_t kMaxTimeoutMs = 600000;
constexpr int kMaxRetries = 1000;
// What one retry may add to an update's time: a block's time-out and a new TCP connection (ms).
constexpr int kRetryMs = 4000;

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
    return names.join(QStringLiteral(", ")) + TKmm::tr(" oder ") + last;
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

void Err(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void Out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool OnTerminal()
{
    return isatty(fileno(stderr)) != 0;
}

// One line of a progress bar on the terminal, redrawn in place.
void DrawBar(const QString& title, int done, int total)
{
    const int width = 40;
    const int filled = total > 0 ? done * width / total : 0;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
    std::fprintf(stderr, "\r%s [%s] %d/%d", title.toUtf8().constData(), bar.toLatin1().constData(), done, total);
    std::fflush(stderr);
}

// The first argument that is neither an option nor the value of one.
QString CommandOf(const QStringList& arguments)
{
    static const QStringList withValue = {QStringLiteral("--tcp"), QStringLiteral("--port"), QStringLiteral("--baud"),
        QStringLiteral("--parity"), QStringLiteral("--unit"), QStringLiteral("--timeout-ms"),
        QStringLiteral("--scan-timeout-ms"), QStringLiteral("--retries"), QStringLiteral("--seconds"),
        QStringLiteral("--pcap"), QStringLiteral("--lang")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (withValue.contains(a)) {
            ++i;
            continue;
        }
        if (!a.startsWith(QLatin1Char('-')))
            return a;
    }
    return QString();
}

// The row's text in the chosen language; `raw` the number (or the hex bytes), the same in every language.
QString RowText(const TRegister& registers, const CatalogEntry& entry, bool basic, QString& raw)
{
    uint32_t value = 0;
    if (RawValue(registers, entry, value))
        raw = QString::number(value);
    else
        raw = QString::fromStdString(DisplayText(registers, entry, basic));
    return QString::fromStdString(ShownDisplayText(registers, entry, basic));
}

// The language's code from --lang CODE or --lang=CODE, searched before the parser runs so that
// every message, the parser's included, comes in that language; empty when not given.
std::optional<QString> LanguageOption(const QStringList& arguments)
{
    const QString name = QStringLiteral("--lang");
    std::optional<QString> code;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name)
            code = i + 1 < arguments.size() ? arguments[++i] : QString();
        else if (arguments[i].startsWith(name + QLatin1Char('=')))
            code = arguments[i].mid(name.size() + 1);
    }
    return code;
}

QString CsvField(QString text)
{
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

// A value given on the command line: a whole number (decimal, or hexadecimal after 0x), or for a
// code one of its texts, in German (as files carry them) or in the chosen language.
bool ParseValue(const CatalogEntry& entry, const QString& text, bool basic, uint32_t& value)
{
    bool ok = false;
    const qulonglong number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
        ? text.mid(2).toULongLong(&ok, 16)
        : text.toULongLong(&ok, 10);
    if (ok && number <= 0xFFFFFFFFull) {
        value = static_cast<uint32_t>(number);
        return true;
    }
    if (const TextList* list = TextsOf(entry, basic)) {
        for (int k = 0; k < list->count; ++k) {
            if (text == QString::fromUtf8(list->texts[k]) || text == QString::fromStdString(ShownText(*list, k))) {
                value = static_cast<uint32_t>(k);
                return true;
            }
        }
    }
    return false;
}

// Pacing by the wire is the default; the window's tick pacing stays available for a
// controller that needs its pauses.
void AddPacingOptions(QCommandLineParser& options, bool scan)
{
    options.addOption({QStringLiteral("paced"),
        TKmm::tr("Im Takt des Fensters arbeiten (10 ms, Antwort nach drei ruhigen Takten), für eine "
                 "Ladesteuerung, die die Pausen braucht. Ohne: jede Antwort gilt, sobald sie vollständig ist.")});
    options.addOption({QStringLiteral("timeout-ms"),
        TKmm::tr("Wartezeit auf eine Antwort in ms (Vorgabe: wie im Fenster, 1500 für Blöcke, 2000 für "
                 "Schreibbefehle, 1000 für die Identität)."),
        QStringLiteral("N")});
    if (scan)
        options.addOption({QStringLiteral("scan-timeout-ms"),
            TKmm::tr("Wartezeit auf eine stumme Adresse in ms (Vorgabe: 200 über RS485, 1000 über TCP)."),
            QStringLiteral("N")});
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

} // namespace

// One row per command: what the help says of it, whether it takes a link and a session, the
// syntax of its arguments (nullptr for none) and the member that runs it. The command's name is
// never translated; its description and the syntax's placeholders are.
struct TKmm::Command {
    const char* name;
    const char* description;
    bool link;
    bool session;
    const char* arguments;
    int (TKmm::*run)();
};

const TKmm::Command TKmm::kCommandTable[] = {
    {"ports", QT_TRANSLATE_NOOP("Kmm", "Listet die Schnittstellen, die auch das Fenster anbietet."), false, true,
        nullptr, &TKmm::Ports},
    {"scan", QT_TRANSLATE_NOOP("Kmm", "Sucht Ladesteuerungen an den Adressen 2 bis 99."), true, true, nullptr,
        &TKmm::Scan},
    {"read", QT_TRANSLATE_NOOP("Kmm", "Liest Identität, Status und Einstellungen."), true, true, nullptr, &TKmm::Read},
    {"set", QT_TRANSLATE_NOOP("Kmm", "Ändert einzelne Einstellungen und liest sie zurück."), true, true,
        QT_TRANSLATE_NOOP("Kmm", "SCHLUESSEL=WERT..."), &TKmm::Set},
    {"backup", QT_TRANSLATE_NOOP("Kmm", "Sichert die Einstellungen in eine Datei."), true, true,
        QT_TRANSLATE_NOOP("Kmm", "DATEI"), &TKmm::Backup},
    {"restore", QT_TRANSLATE_NOOP("Kmm", "Lädt Einstellungen aus einer Datei in die Ladesteuerung."), true, true,
        QT_TRANSLATE_NOOP("Kmm", "DATEI"), &TKmm::Restore},
    {"reset-fault", QT_TRANSLATE_NOOP("Kmm", "Setzt den Fehler der Ladesteuerung zurück."), true, true, nullptr,
        &TKmm::ResetFault},
    {"update", QT_TRANSLATE_NOOP("Kmm", "Spielt eine Firmware ein."), true, true, QT_TRANSLATE_NOOP("Kmm", "DATEI"),
        &TKmm::Update},
    {"watch", QT_TRANSLATE_NOOP("Kmm", "Liest den Status fortlaufend und schreibt eine Zeile je Durchlauf."), true,
        true, QT_TRANSLATE_NOOP("Kmm", "[SCHLUESSEL...]"), &TKmm::Watch},
    // Listening opens its port read-only, without the session's link.
    {"listen", QT_TRANSLATE_NOOP("Kmm", "Hört einem Bus mit eigenem Master zu, ohne ein Byte zu senden."), true, false,
        nullptr, &TKmm::Listen},
};

const TKmm::Command* TKmm::FindCommand(const QString& name)
{
    for (const Command& info : kCommandTable) {
        if (name == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

QString TKmm::GeneralHelp()
{
    QString text = tr("Aufruf: kmm [--tcp HOST[:PORT] | --port SCHNITTSTELLE] [--unit N] BEFEHL ...\n\nBefehle:\n");
    for (const Command& info : kCommandTable)
        text += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(info.name).leftJustified(14), tr(info.description));
    text += tr("\n\"kmm BEFEHL --help\" zeigt die Optionen eines Befehls.\n"
               "Ende: 0 erledigt, 1 Verbindungs- oder Gerätefehler, 2 Aufruf- oder Dateifehler, "
               "3 Rücklesen weicht ab.\n");
    text += tr("Sprache: --lang en oder KMM_LANG=en für Englisch (Vorgabe Deutsch).\n");
    return text;
}

int TKmm::ApplyPacing()
{
    uint32_t timeoutMs = 0;
    uint32_t scanTimeoutMs = 0;
    if (!ParseTimeout(*parser, QStringLiteral("timeout-ms"), timeoutMs))
        return Fail(kUsageError,
            tr("Ungültige Wartezeit \"%1\" (1 bis %2 ms).")
                .arg(parser->value(QStringLiteral("timeout-ms")))
                .arg(kMaxTimeoutMs));
    if (command == QLatin1String("scan") && !ParseTimeout(*parser, QStringLiteral("scan-timeout-ms"), scanTimeoutMs))
        return Fail(kUsageError,
            tr("Ungültige Wartezeit \"%1\" (1 bis %2 ms).")
                .arg(parser->value(QStringLiteral("scan-timeout-ms")))
                .arg(kMaxTimeoutMs));
    session->SetPacing(!parser->isSet(QStringLiteral("paced")), timeoutMs, scanTimeoutMs);
    return kDone;
}

int TKmm::Fail(int code, const QString& message)
{
    Err(message);
    return code;
}

int TKmm::Run(const QStringList& arguments)
{
    // Never from the system's locale: German unless --lang or KMM_LANG asks for English.
    const TLanguageChoice language
        = ChooseLanguage(LanguageOption(arguments), qEnvironmentVariable("KMM_LANG"), QString());
    if (!language.error.isEmpty())
        return Fail(kUsageError, language.error + QLatin1Char('.'));
    if (!InstallLanguage(language.language))
        Err(tr("Die englischen Texte fehlen, die Ausgabe bleibt deutsch."));
    command = CommandOf(arguments);
    if (command.isEmpty()) {
        if (arguments.contains(QStringLiteral("--version")) || arguments.contains(QStringLiteral("-v"))) {
            Out(QStringLiteral("kmm %1\n").arg(QStringLiteral(KMM_VERSION)));
            return kDone;
        }
        if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
            Out(GeneralHelp());
            return kDone;
        }
        return Fail(kUsageError, tr("Kein Befehl angegeben (\"kmm --help\" zeigt die Befehle)."));
    }
    const Command* info = FindCommand(command);
    if (info == nullptr)
        return Fail(kUsageError, tr("Unbekannter Befehl \"%1\" (\"kmm --help\" zeigt die Befehle).").arg(command));

    QCommandLineParser options;
    parser = &options;
    options.setApplicationDescription(tr(info->description));
    options.addHelpOption();
    options.addVersionOption();
    options.addOption(
        {QStringLiteral("lang"), tr("Sprache der Meldungen und Ausgaben: de oder en (Vorgabe de, sonst aus KMM_LANG)."),
            QStringLiteral("de|en")});
    if (info->link) {
        options.addOption({QStringLiteral("tcp"), tr("Modbus TCP zu HOST, Port 8899 wenn nicht angegeben."),
            QStringLiteral("HOST[:PORT]")});
        options.addOption(
            {QStringLiteral("port"), tr("Serielle Schnittstelle (USB-Seriennummer oder Pfad)."), tr("SCHNITTSTELLE")});
        const QString defaultBaud = QString::number(kLineSpeeds[kDefaultLineSpeed].baudRate);
        options.addOption(
            {QStringLiteral("baud"), tr("Baudrate: %1 (wie das Fenster: %2).").arg(BaudRateList(), defaultBaud),
                QStringLiteral("RATE"), defaultBaud});
        options.addOption({QStringLiteral("parity"), tr("Format: %1.").arg(LineFormatList()), QStringLiteral("FORMAT"),
            QString::fromLatin1(kLineFormats[kDefaultLineFormat].name)});
        if (command != QLatin1String("scan") && command != QLatin1String("listen"))
            options.addOption({QStringLiteral("unit"), tr("Slave-Adresse der Ladesteuerung (Vorgabe 2)."),
                QStringLiteral("N"), QString::number(kDefaultSlave)});
        AddPacingOptions(options, command == QLatin1String("scan"));
    }
    if (command == QLatin1String("read")) {
        options.addOption({QStringLiteral("json"), tr("Ausgabe als JSON.")});
        options.addOption({QStringLiteral("csv"), tr("Ausgabe als CSV.")});
    }
    if (command == QLatin1String("update")) {
        options.addOption({QStringLiteral("json"), tr("Fortschritt als JSON-Zeilen.")});
        options.addOption({QStringLiteral("retries"),
            tr("Fehlgeschlagene Schritte bis zu N-mal insgesamt wiederholen (Vorgabe 0, höchstens %1).")
                .arg(kMaxRetries),
            QStringLiteral("N"), QStringLiteral("0")});
    }
    if (command == QLatin1String("watch")) {
        options.addOption({QStringLiteral("interval"),
            tr("Sekunden zwischen zwei Durchläufen (Vorgabe: so schnell die Abfrage läuft)."), QStringLiteral("S")});
        options.addOption({QStringLiteral("seconds"), tr("Nach N Sekunden enden (Vorgabe: bis SIGINT oder SIGTERM)."),
            QStringLiteral("N")});
        options.addOption({QStringLiteral("csv"), tr("Ausgabe als CSV (wie eine Aufzeichnung).")});
        options.addOption({QStringLiteral("json"), tr("Ausgabe als JSON-Zeilen, Ereignisse inbegriffen.")});
        options.addOption(
            {QStringLiteral("out"), tr("In DATEI statt auf die Standardausgabe schreiben."), tr("DATEI")});
    }
    if (command == QLatin1String("listen"))
        TListenCommand::AddOptions(options);
    if (command == QLatin1String("restore")) {
        options.addOption({QStringLiteral("dry-run"), tr("Nur die Unterschiede zeigen, nichts schreiben.")});
        options.addOption({QStringLiteral("include-rs485"), tr("Auch Adresse, Baudrate und Parität laden.")});
        options.addOption({QStringLiteral("force"), tr("Auch bei anderem Produkttyp oder anderer Variante laden.")});
    }
    options.addPositionalArgument(command, tr(info->description));
    if (info->arguments != nullptr)
        options.addPositionalArgument(tr(info->arguments), QString(), tr(info->arguments));

    if (!options.parse(QStringList{QStringLiteral("kmm")} + arguments))
        return Fail(kUsageError, options.errorText());
    if (options.isSet(QStringLiteral("help"))) {
        QString help = options.helpText();
        if (!QCoreApplication::arguments().isEmpty())
            help.replace(QCoreApplication::arguments().constFirst(), QStringLiteral("kmm"));
        // Qt writes these parts of the help in English; each is given in the chosen language.
        Out(help.replace(QLatin1String("Usage:"), tr("Aufruf:"))
                .replace(QLatin1String("Options:"), tr("Optionen:"))
                .replace(QLatin1String("Arguments:"), tr("Argumente:"))
                .replace(QLatin1String("[options]"), tr("[Optionen]"))
                .replace(QLatin1String("Displays help on commandline options."), tr("Zeigt diese Hilfe."))
                .replace(QLatin1String("Displays help including Qt specific options."),
                    tr("Zeigt diese Hilfe mit den Optionen von Qt."))
                .replace(QLatin1String("Displays version information."), tr("Zeigt die Version.")));
        return kDone;
    }
    if (options.isSet(QStringLiteral("version"))) {
        Out(QStringLiteral("kmm %1\n").arg(QStringLiteral(KMM_VERSION)));
        return kDone;
    }
    const qsizetype expected = info->arguments == nullptr ? 1 : 2;
    const QStringList positional = options.positionalArguments();
    const bool listed = command == QLatin1String("set") || command == QLatin1String("watch");
    if (positional.size() < (command == QLatin1String("watch") ? 1 : expected)
        || (!listed && positional.size() > expected))
        return Fail(kUsageError, tr("Falsche Anzahl Argumente für \"%1\" (\"kmm %1 --help\").").arg(command));

    if (!info->session)
        return (this->*info->run)();
    TSession own;
    session = &own;
    return (this->*info->run)();
}

int TKmm::Listen()
{
    return TListenCommand::Run(*parser);
}

int TKmm::OpenLink()
{
    if (const int code = ApplyPacing(); code != kDone)
        return code;
    const bool tcp = parser->isSet(QStringLiteral("tcp"));
    const bool serial = parser->isSet(QStringLiteral("port"));
    if (tcp == serial)
        return Fail(
            kUsageError, tr("Bitte genau eine Verbindung angeben: --tcp HOST[:PORT] oder --port SCHNITTSTELLE."));
    QString reason;
    if (tcp) {
        QString host = parser->value(QStringLiteral("tcp"));
        uint16_t port = kDefaultTcpPort;
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool ok = false;
            const uint32_t number = host.mid(colon + 1).toUInt(&ok);
            if (!ok || number == 0 || number > 65535)
                return Fail(kUsageError, tr("Ungültiger Port in \"%1\".").arg(host));
            port = static_cast<uint16_t>(number);
            host.truncate(colon);
        }
        if (host.isEmpty())
            return Fail(kUsageError, tr("Kein Host angegeben."));
        return session->OpenTcp(host, port, reason) ? kDone : Fail(kDeviceError, reason);
    }
    const int baud = LineSpeedOf(parser->value(QStringLiteral("baud")));
    if (baud < 0)
        return Fail(kUsageError, tr("Ungültige Baudrate \"%1\".").arg(parser->value(QStringLiteral("baud"))));
    const int parity = LineFormatOf(parser->value(QStringLiteral("parity")));
    if (parity < 0)
        return Fail(kUsageError,
            tr("Ungültiges Format \"%1\" (%2).").arg(parser->value(QStringLiteral("parity")), LineFormatList()));
    return session->OpenSerial(parser->value(QStringLiteral("port")), baud, parity, reason)
        ? kDone
        : Fail(kDeviceError, reason);
}

int TKmm::ConnectDevice()
{
    bool ok = false;
    const uint32_t unit = parser->value(QStringLiteral("unit")).toUInt(&ok);
    if (!ok || unit < 1 || unit > 247)
        return Fail(
            kUsageError, tr("Ungültige Slave-Adresse \"%1\" (1 bis 247).").arg(parser->value(QStringLiteral("unit"))));
    if (const int code = OpenLink(); code != kDone)
        return code;
    QString reason;
    return session->Connect(static_cast<uint8_t>(unit), reason) ? kDone : Fail(kDeviceError, reason);
}

int TKmm::CheckFirmware()
{
    if (session->IsBootloader())
        return Fail(
            kDeviceError, tr("Die Ladesteuerung ist im Bootloader; Einstellungen gibt es nur bei laufender Firmware."));
    return kDone;
}

int TKmm::Ports()
{
    std::vector<std::string> ports;
    std::vector<std::string> details;
    session->ListPorts(ports, details);
    for (size_t i = 0; i < ports.size(); ++i)
        Out(QStringLiteral("%1\t%2\n")
                .arg(QString::fromStdString(ports[i]),
                    i < details.size() ? QString::fromLatin1(details[i].c_str()) : QString()));
    if (ports.empty())
        Err(tr("Keine Schnittstelle gefunden."));
    return kDone;
}

int TKmm::Scan()
{
    if (const int code = OpenLink(); code != kDone)
        return code;
    const bool bar = OnTerminal();
    int last = -1;
    QString reason;
    const bool done = session->Scan(
        [bar](int slave) {
            if (bar)
                std::fputs("\r\033[K", stderr);
            Out(QStringLiteral("%1\n").arg(slave));
        },
        [bar, &last](int probed, int total) {
            if (bar && probed != last && probed > 0) {
                last = probed;
                DrawBar(tr("Scanne..."), probed, total);
            }
        },
        reason);
    if (bar)
        std::fputs("\n", stderr);
    return done ? kDone : Fail(kDeviceError, reason);
}

int TKmm::Read()
{
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    const TRegister& registers = session->Registers();
    const bool basic = session->IsBasic();
    const bool bootloader = session->IsBootloader();
    const bool json = parser->isSet(QStringLiteral("json"));
    const bool csv = parser->isSet(QStringLiteral("csv"));
    QJsonArray rows;
    QString text = csv ? QStringLiteral("key,label,raw,text\n") : QString();
    for (const CatalogEntry& entry : Catalog()) {
        if (!AppliesTo(entry, basic, bootloader) || !registers.IsValid(entry.row))
            continue;
        QString raw;
        const QString shown = RowText(registers, entry, basic, raw);
        const QString key = QString::fromLatin1(entry.key);
        const QString label = QString::fromStdString(ShownLabel(entry, basic));
        if (json) {
            QJsonObject row{{QStringLiteral("key"), key}, {QStringLiteral("label"), label},
                {QStringLiteral("text"), shown}, {QStringLiteral("setting"), IsSetting(entry)}};
            uint32_t value = 0;
            row.insert(QStringLiteral("raw"),
                RawValue(registers, entry, value) ? QJsonValue(static_cast<qint64>(value)) : QJsonValue(raw));
            rows.append(row);
        } else if (csv) {
            text += QStringList{key, CsvField(label), raw, CsvField(shown)}.join(QLatin1Char(',')) + QLatin1Char('\n');
        } else {
            text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(key.leftJustified(26), label.leftJustified(32), raw.rightJustified(10), shown);
        }
    }
    if (json)
        text = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented));
    Out(text);
    return kDone;
}

int TKmm::ParseAssignments(std::map<std::string, QString>& assignments)
{
    const QStringList arguments = parser->positionalArguments().mid(1);
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return Fail(kUsageError, tr("\"%1\" ist keine Zuweisung SCHLUESSEL=WERT.").arg(argument));
        const QString key = argument.left(equals);
        const CatalogEntry* entry = CatalogKey(key.toStdString());
        if (entry == nullptr || !IsSetting(*entry))
            return Fail(kUsageError, tr("Unbekannte Einstellung \"%1\".").arg(key));
        assignments[entry->key] = argument.mid(equals + 1);
    }
    return kDone;
}

int TKmm::Set()
{
    std::map<std::string, QString> assignments;
    if (const int code = ParseAssignments(assignments); code != kDone)
        return code;
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    if (const int code = CheckFirmware(); code != kDone)
        return code;
    const bool basic = session->IsBasic();
    std::map<std::string, uint32_t> wanted;
    for (const auto& [key, text] : assignments) {
        const CatalogEntry& entry = *CatalogKey(key);
        if (!AppliesTo(entry, basic, false))
            return Fail(kUsageError,
                tr("Einstellung \"%1\" gibt es bei dieser Variante nicht.").arg(QString::fromStdString(key)));
        uint32_t value = 0;
        if (!ParseValue(entry, text, basic, value) || !ValueAllowed(entry, value, basic))
            return Fail(kUsageError, tr("Ungültiger Wert \"%1\" für \"%2\".").arg(text, QString::fromStdString(key)));
        wanted[key] = value;
    }
    SettingsPlan plan;
    if (PlanValues(wanted, session->Registers(), plan) != SettingsPlan::Result::Planned)
        return Fail(kUsageError,
            tr("Einstellung \"%1\" lässt sich bei dieser Ladesteuerung nicht setzen.")
                .arg(plan.offending != nullptr ? QString::fromLatin1(plan.offending->key) : QString()));
    return WriteAndVerify(plan);
}

// Only the writes that carry a changed value run: the settings chain of "Änderungen übernehmen"
// (from its second transaction when only extended settings changed) and the RS485 save.
int TKmm::WriteAndVerify(const SettingsPlan& plan)
{
    TRegister& registers = session->Registers();
    std::map<std::string, uint32_t> wanted;
    std::map<std::string, uint32_t> changed;
    for (const PlannedSetting& setting : plan.settings) {
        wanted[setting.entry->key] = setting.value;
        if (setting.Changes())
            changed[setting.entry->key] = setting.value;
    }
    ApplyPlan(plan, registers);
    const bool settings = plan.Carries(WriteCarrier::Settings);
    const bool extended = plan.Carries(WriteCarrier::ExtendedSettings);
    const bool rs485 = plan.Carries(WriteCarrier::Rs485);
    if (!settings && !extended && !rs485) {
        Err(tr("Keine Änderungen."));
        return kDone;
    }
    // The carriers whose write the controller answered.
    std::set<int> confirmed;
    QString reason;
    if (settings || extended) {
        if (!session->RunJob(
                settings ? JobCode::WriteSettings : JobCode::WriteExtendedSettings, kWriteTimeoutMs, reason)) {
            if (settings && session->LastJob() == JobCode::WriteExtendedSettings)
                confirmed.insert(static_cast<int>(WriteCarrier::Settings));
            return ReportPartialWrite(changed, confirmed, tr("Schreiben fehlgeschlagen: %1").arg(reason));
        }
        confirmed.insert(static_cast<int>(WriteCarrier::Settings));
        confirmed.insert(static_cast<int>(WriteCarrier::ExtendedSettings));
    }
    if (rs485 && !session->RunJob(JobCode::SaveRs485, kWriteTimeoutMs, reason))
        return ReportPartialWrite(
            changed, confirmed, tr("RS485-Einstellungen speichern fehlgeschlagen: %1").arg(reason));
    const uint8_t before = session->Slave();
    uint8_t address = before;
    QString advice;
    if (rs485)
        NewLine(wanted, address, advice);
    if (!advice.isEmpty()) {
        Err(tr("Einstellungen geschrieben und vom Gerät bestätigt."));
        Err(advice);
        return kDone;
    }
    if (address != before) {
        if (!session->Connect(address, reason))
            return Fail(
                kDeviceError, tr("Rücklesen an der neuen Adresse %1 fehlgeschlagen: %2").arg(address).arg(reason));
    } else if (!session->RunJob(JobCode::ReadIdentity, kWriteTimeoutMs, reason)) {
        return Fail(kDeviceError, tr("Rücklesen fehlgeschlagen: %1").arg(reason));
    }
    int differing = 0;
    for (const auto& [key, value] : wanted) {
        const CatalogEntry& entry = *CatalogKey(key);
        uint32_t now = 0;
        if (!RawValue(registers, entry, now) || now != value) {
            Err(tr("Rückgelesener Wert weicht ab: %1 soll %2 sein, ist %3.")
                    .arg(QString::fromStdString(key))
                    .arg(value)
                    .arg(now));
            ++differing;
        }
    }
    if (differing > 0)
        return kReadBackDiffers;
    if (address != before)
        Err(tr("Die Ladesteuerung antwortet jetzt an Adresse %1 (--unit %1).").arg(address));
    Err(tr("Einstellungen geschrieben und bestätigt."));
    return kDone;
}

void TKmm::NewLine(const std::map<std::string, uint32_t>& wanted, uint8_t& address, QString& advice) const
{
    const auto value = [&wanted](const char* key, uint32_t fallback) {
        const auto it = wanted.find(key);
        return it == wanted.end() ? fallback : it->second;
    };
    address = static_cast<uint8_t>(value("modbus_address", session->Slave()));
    LineChange change;
    change.serial = parser->isSet(QStringLiteral("port"));
    change.port = parser->value(QStringLiteral("port"));
    change.oldBaud = parser->value(QStringLiteral("baud")).toInt();
    change.oldFormat = parser->value(QStringLiteral("parity"));
    const uint32_t baud = value("rs485_baud", kLineSpeedCount);
    const uint32_t format = value("rs485_parity", kLineFormatCount);
    change.newBaud = baud < kLineSpeedCount ? static_cast<int>(kLineSpeeds[baud].baudRate) : change.oldBaud;
    change.newFormat = format < kLineFormatCount ? QString::fromLatin1(kLineFormats[format].name) : change.oldFormat;
    change.oldAddress = session->Slave();
    change.newAddress = address;
    advice = LineChangeAdvice(change);
}

int TKmm::ReportPartialWrite(
    const std::map<std::string, uint32_t>& wanted, const std::set<int>& confirmed, const QString& failure)
{
    Err(failure);
    TRegister& registers = session->Registers();
    QString reason;
    const bool readBack = session->RunJob(JobCode::ReadIdentity, kWriteTimeoutMs, reason);
    QStringList done;
    QStringList missing;
    for (const auto& [key, value] : wanted) {
        const CatalogEntry& entry = *CatalogKey(key);
        uint32_t now = 0;
        const bool there = readBack ? RawValue(registers, entry, now) && now == value
                                    : confirmed.count(static_cast<int>(entry.write)) > 0;
        (there ? done : missing).append(QString::fromLatin1(entry.key));
    }
    const QString how = readBack ? tr("zurückgelesen") : tr("vom Gerät quittiert");
    if (!done.isEmpty())
        Err(tr("Geschrieben und bestätigt (%1): %2.").arg(how, done.join(QStringLiteral(", "))));
    if (!missing.isEmpty())
        Err(tr("Nicht geschrieben oder nicht bestätigt: %1.").arg(missing.join(QStringLiteral(", "))));
    Err(tr("Derselbe Befehl noch einmal schreibt nur, was noch fehlt."));
    return kDeviceError;
}

int TKmm::Backup()
{
    const QString path = parser->positionalArguments().at(1);
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    if (const int code = CheckFirmware(); code != kDone)
        return code;
    TSettingsBackup backup;
    if (!TakeBackup(session->Registers(), session->Slave(), QStringLiteral(KMM_VERSION), backup))
        return Fail(kDeviceError, tr("Einstellungen konnten nicht gelesen werden."));
    QString reason;
    if (!SaveFile(path, BackupToJson(backup), reason))
        return Fail(kUsageError, tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason));
    Err(tr("%1 Einstellungen gesichert in %2.").arg(backup.settings.size()).arg(path));
    return kDone;
}

int TKmm::Restore()
{
    const QString path = parser->positionalArguments().at(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(kUsageError, tr("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file.errorString()));
    TSettingsBackup backup;
    QString reason;
    if (!BackupFromJson(file.read(TSettingsBackup::kMaxFileBytes + 1), backup, reason))
        return Fail(kUsageError, QStringLiteral("%1: %2").arg(path, reason));
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    if (const int code = CheckFirmware(); code != kDone)
        return code;
    const TRegister& registers = session->Registers();
    PlanOptions options;
    options.includeRs485 = parser->isSet(QStringLiteral("include-rs485"));
    options.anyProduct = parser->isSet(QStringLiteral("force"));
    options.skipUnread = true;
    SettingsPlan plan;
    switch (PlanBackup(backup, registers, options, plan)) {
    case SettingsPlan::Result::Planned:
        break;
    case SettingsPlan::Result::OtherProduct: {
        uint16_t type = 0;
        registers.GetU16(kProductTypeRow, type);
        return Fail(kUsageError,
            tr("Die Datei gehört zu einer Ladesteuerung der Variante \"%1\", verbunden ist \"%2\" "
               "(--force lädt trotzdem).")
                .arg(backup.variant, VariantName(type)));
    }
    case SettingsPlan::Result::ValueNotAllowed:
        return Fail(kUsageError,
            tr("Ungültiger Wert für \"%1\" bei dieser Ladesteuerung.").arg(QString::fromLatin1(plan.offending->key)));
    default:
        return Fail(kDeviceError, tr("Keine Ladesteuerung gelesen."));
    }
    const bool basic = session->IsBasic();
    const int differences = plan.ChangeCount();
    for (const PlannedSetting& setting : plan.settings) {
        if (setting.Changes())
            Out(QStringLiteral("%1: %2 -> %3 (%4 -> %5)\n")
                    .arg(QString::fromLatin1(setting.entry->key))
                    .arg(setting.now)
                    .arg(setting.value)
                    .arg(QString::fromStdString(ShownValueText(*setting.entry, setting.now, basic)),
                        QString::fromStdString(ShownValueText(*setting.entry, setting.value, basic))));
    }
    if (differences == 0) {
        Err(tr("Keine Unterschiede, nichts geschrieben."));
        return kDone;
    }
    if (parser->isSet(QStringLiteral("dry-run"))) {
        Err(tr("%1 Unterschiede, nichts geschrieben (--dry-run).").arg(differences));
        return kDone;
    }
    return WriteAndVerify(plan);
}

int TKmm::ResetFault()
{
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    if (const int code = CheckFirmware(); code != kDone)
        return code;
    QString reason;
    if (!session->RunJob(JobCode::ResetFault, kWriteTimeoutMs, reason))
        return Fail(kDeviceError, tr("Fehler zurücksetzen fehlgeschlagen: %1").arg(reason));
    Err(tr("Fehler erfolgreich zurückgesetzt."));
    return kDone;
}

int TKmm::Update()
{
    const QString path = parser->positionalArguments().at(1);
    const bool bar = OnTerminal();
    const bool json = parser->isSet(QStringLiteral("json"));
    bool retriesOk = false;
    const int retries = parser->value(QStringLiteral("retries")).toInt(&retriesOk);
    if (!retriesOk || retries < 0 || retries > kMaxRetries)
        return Fail(kUsageError,
            tr("Ungültige Anzahl Wiederholungen \"%1\" (0 bis %2).")
                .arg(parser->value(QStringLiteral("retries")))
                .arg(kMaxRetries));
    int maximum = 0;
    int lastPercent = -1;
    TUpdate image(ProgressSink{[&maximum](int m) { maximum = m; },
        [&](int position) {
            if (maximum <= 0)
                return;
            const int percent = position * 100 / maximum;
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            if (json)
                Out(QStringLiteral("{\"block\": %1, \"blocks\": %2, \"percent\": %3}\n")
                        .arg(position)
                        .arg(maximum)
                        .arg(percent));
            else if (bar)
                DrawBar(tr("Firmware-Update"), position, maximum);
        }});
    try {
        if (!image.Load(std::filesystem::path(path.toStdU16String())))
            return Fail(kUsageError, tr("Firmware-Datei beschädigt: %1").arg(path));
    } catch (const std::exception&) {
        return Fail(kUsageError, tr("Firmware-Datei kann nicht geöffnet werden: %1").arg(path));
    }
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    const int blocks = image.Size() / TUpdate::kBlockSize;
    session->SetUpdateRetries(retries, [bar, json](const UpdateRetry& retry) {
        const QString cause = QString::fromStdString(retry.cause);
        const QString action = QString::fromStdString(retry.action);
        if (bar && !json)
            std::fputs("\r\033[K", stderr);
        Err(tr("Wiederholung %1 von %2: Block %3 von %4, %5; %6.")
                .arg(retry.used)
                .arg(retry.budget)
                .arg(retry.block)
                .arg(retry.blocks)
                .arg(cause, action));
        if (json)
            Out(QString::fromUtf8(QJsonDocument(
                    QJsonObject{{QStringLiteral("retry"), retry.used}, {QStringLiteral("budget"), retry.budget},
                        {QStringLiteral("block"), retry.block}, {QStringLiteral("blocks"), retry.blocks},
                        {QStringLiteral("cause"), cause}, {QStringLiteral("action"), action}})
                                      .toJson(QJsonDocument::Compact))
                + QLatin1Char('\n'));
    });
    QString reason;
    const bool done = session->Update(image, 60000 + blocks * 500 + retries * kRetryMs, reason);
    if (bar && !json)
        std::fputs("\n", stderr);
    if (!done)
        return Fail(kDeviceError, reason);
    if (retries > 0) {
        if (json)
            Out(QStringLiteral("{\"done\": true, \"blocks\": %1, \"retries\": %2}\n")
                    .arg(blocks)
                    .arg(session->RetriesUsed()));
        Err(tr("Firmware-Update abgeschlossen (%1 Blöcke, %2 von %3 Wiederholungen verbraucht).")
                .arg(blocks)
                .arg(session->RetriesUsed())
                .arg(retries));
        return kDone;
    }
    if (json)
        Out(QStringLiteral("{\"done\": true, \"blocks\": %1}\n").arg(blocks));
    Err(tr("Firmware-Update abgeschlossen (%1 Blöcke).").arg(blocks));
    return kDone;
}

int TKmm::Watch()
{
    TWatchOptions watch;
    for (const QString& key : parser->positionalArguments().mid(1)) {
        const CatalogEntry* entry = CatalogKey(key.toStdString());
        const auto& rows = TrendRows();
        if (entry == nullptr
            || std::none_of(rows.begin(), rows.end(), [entry](const TrendRow& row) { return row.entry == entry; })) {
            QStringList keys;
            for (const TrendRow& row : rows)
                keys << QString::fromLatin1(row.entry->key);
            return Fail(kUsageError,
                tr("Unbekannter Schlüssel \"%1\"; beobachten lassen sich: %2.")
                    .arg(key, keys.join(QStringLiteral(", "))));
        }
        watch.keys.push_back(entry);
    }
    const std::pair<const char*, int64_t*> numbers[]
        = {{"interval", &watch.intervalMs}, {"seconds", &watch.durationMs}};
    for (const auto& [name, target] : numbers) {
        const QString option = QString::fromLatin1(name);
        if (!parser->isSet(option))
            continue;
        bool ok = false;
        const double value = parser->value(option).toDouble(&ok);
        if (!ok || !(value > 0) || value > 366.0 * 86400)
            return Fail(kUsageError,
                tr("Ungültiger Wert \"%1\" für --%2 (eine Zahl größer 0).").arg(parser->value(option), option));
        *target = static_cast<int64_t>(value * 1000);
    }
    if (parser->isSet(QStringLiteral("csv")) && parser->isSet(QStringLiteral("json")))
        return Fail(kUsageError, tr("Bitte nur eines von --csv und --json angeben."));
    watch.format = parser->isSet(QStringLiteral("csv")) ? TWatchOptions::Format::Csv
        : parser->isSet(QStringLiteral("json"))         ? TWatchOptions::Format::Json
                                                        : TWatchOptions::Format::Text;
    watch.outPath = parser->value(QStringLiteral("out"));
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    if (const int code = CheckFirmware(); code != kDone)
        return code;
    TWatch run(*session, watch, [this] {
        session->CloseLink();
        return ConnectDevice() == kDone;
    });
    return run.Run();
}
