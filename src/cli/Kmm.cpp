#include "Kmm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <unistd.h>

#include "Catalog.h"
#include "ListenCommand.h"
#include "Session.h"
#include "SettingsBackup.h"
#include "Update.h"

#ifndef KMM_VERSION
#define KMM_VERSION "unbekannt"
#endif

namespace {

constexpr uint16_t kDefaultTcpPort = 8899;
constexpr uint8_t kDefaultSlave = 2;
constexpr int kWriteTimeoutMs = 5000;

// The rates and line formats of the window's choice boxes, in their order.
constexpr int kBaudRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 75000, 115200};
constexpr const char* kParities[] = {"8N1", "8N2", "8E1", "8O1"};

struct CommandInfo {
    const char* name;
    const char* description;
    bool link;
    const char* arguments; // syntax of the positional arguments, nullptr for none
};

constexpr CommandInfo kCommands[] = {
    {"ports", "Listet die Schnittstellen, die auch das Fenster anbietet.", false, nullptr},
    {"scan", "Sucht Ladesteuerungen an den Adressen 2 bis 99.", true, nullptr},
    {"read", "Liest Identität, Status und Einstellungen.", true, nullptr},
    {"set", "Ändert einzelne Einstellungen und liest sie zurück.", true, "SCHLUESSEL=WERT..."},
    {"backup", "Sichert die Einstellungen in eine Datei.", true, "DATEI"},
    {"restore", "Lädt Einstellungen aus einer Datei in die Ladesteuerung.", true, "DATEI"},
    {"reset-fault", "Setzt den Fehler der Ladesteuerung zurück.", true, nullptr},
    {"update", "Spielt eine Firmware ein.", true, "DATEI"},
    {"listen", "Hört einem Bus mit eigenem Master zu, ohne ein Byte zu senden.", true, nullptr},
};

const CommandInfo* FindCommand(const QString& name)
{
    for (const CommandInfo& info : kCommands) {
        if (name == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

void Err(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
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
    std::fprintf(stderr, "\r%s [%s] %d/%d", title.toLocal8Bit().constData(), bar.toLatin1().constData(), done, total);
    std::fflush(stderr);
}

QString GeneralHelp()
{
    QString text
        = QStringLiteral("Aufruf: kmm [--tcp HOST[:PORT] | --port SCHNITTSTELLE] [--unit N] BEFEHL ...\n\nBefehle:\n");
    for (const CommandInfo& info : kCommands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(info.name).leftJustified(14), QString::fromUtf8(info.description));
    text += QStringLiteral("\n\"kmm BEFEHL --help\" zeigt die Optionen eines Befehls.\n"
                           "Ende: 0 erledigt, 1 Verbindungs- oder Gerätefehler, 2 Aufruf- oder Dateifehler, "
                           "3 Rücklesen weicht ab.\n");
    return text;
}

// The first argument that is neither an option nor the value of one.
QString CommandOf(const QStringList& arguments)
{
    static const QStringList withValue = {QStringLiteral("--tcp"), QStringLiteral("--port"), QStringLiteral("--baud"),
        QStringLiteral("--parity"), QStringLiteral("--unit"), QStringLiteral("--seconds"), QStringLiteral("--pcap")};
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

QString RowText(const TRegister& registers, const CatalogEntry& entry, bool basic, QString& raw)
{
    uint32_t value = 0;
    if (RawValue(registers, entry, value))
        raw = QString::number(value);
    else
        raw = QString::fromStdString(DisplayText(registers, entry, basic));
    return QString::fromStdString(DisplayText(registers, entry, basic));
}

QString CsvField(QString text)
{
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

// A value given on the command line: a whole number (decimal, or hexadecimal after 0x), or for a
// code one of its texts.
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
            if (text == QString::fromUtf8(list->texts[k])) {
                value = static_cast<uint32_t>(k);
                return true;
            }
        }
    }
    return false;
}

bool StoreValue(TRegister& registers, const CatalogEntry& entry, uint32_t value)
{
    return entry.kind == ValueKind::Colour ? registers.SetU32(entry.row, value)
                                           : registers.SetU16(entry.row, static_cast<uint16_t>(value));
}

} // namespace

int TKmm::Fail(int code, const QString& message)
{
    Err(message);
    return code;
}

int TKmm::Run(const QStringList& arguments)
{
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
        return Fail(kUsageError, QStringLiteral("Kein Befehl angegeben (\"kmm --help\" zeigt die Befehle)."));
    }
    const CommandInfo* info = FindCommand(command);
    if (info == nullptr)
        return Fail(
            kUsageError, QStringLiteral("Unbekannter Befehl \"%1\" (\"kmm --help\" zeigt die Befehle).").arg(command));

    QCommandLineParser options;
    parser = &options;
    options.setApplicationDescription(QString::fromUtf8(info->description));
    options.addHelpOption();
    options.addVersionOption();
    if (info->link) {
        options.addOption({QStringLiteral("tcp"), QStringLiteral("Modbus TCP zu HOST, Port 8899 wenn nicht angegeben."),
            QStringLiteral("HOST[:PORT]")});
        options.addOption({QStringLiteral("port"),
            QStringLiteral("Serielle Schnittstelle (USB-Seriennummer oder Pfad)."), QStringLiteral("SCHNITTSTELLE")});
        options.addOption(
            {QStringLiteral("baud"), QStringLiteral("Baudrate: 2400 4800 9600 19200 38400 57600 75000 115200."),
                QStringLiteral("RATE"), QStringLiteral("57600")});
        options.addOption({QStringLiteral("parity"), QStringLiteral("Format: 8N1, 8E1, 8O1 oder 8N2."),
            QStringLiteral("FORMAT"), QStringLiteral("8N1")});
        if (command != QLatin1String("scan") && command != QLatin1String("listen"))
            options.addOption({QStringLiteral("unit"), QStringLiteral("Slave-Adresse der Ladesteuerung (Vorgabe 2)."),
                QStringLiteral("N"), QString::number(kDefaultSlave)});
    }
    if (command == QLatin1String("read")) {
        options.addOption({QStringLiteral("json"), QStringLiteral("Ausgabe als JSON.")});
        options.addOption({QStringLiteral("csv"), QStringLiteral("Ausgabe als CSV.")});
    }
    if (command == QLatin1String("update"))
        options.addOption({QStringLiteral("json"), QStringLiteral("Fortschritt als JSON-Zeilen.")});
    if (command == QLatin1String("listen"))
        TListenCommand::AddOptions(options);
    if (command == QLatin1String("restore")) {
        options.addOption(
            {QStringLiteral("dry-run"), QStringLiteral("Nur die Unterschiede zeigen, nichts schreiben.")});
        options.addOption(
            {QStringLiteral("include-rs485"), QStringLiteral("Auch Adresse, Baudrate und Parität laden.")});
        options.addOption(
            {QStringLiteral("force"), QStringLiteral("Auch bei anderem Produkttyp oder anderer Variante laden.")});
    }
    options.addPositionalArgument(command, QString::fromUtf8(info->description));
    if (info->arguments != nullptr)
        options.addPositionalArgument(
            QString::fromLatin1(info->arguments), QString(), QString::fromLatin1(info->arguments));

    if (!options.parse(QStringList{QStringLiteral("kmm")} + arguments))
        return Fail(kUsageError, options.errorText());
    if (options.isSet(QStringLiteral("help"))) {
        QString help = options.helpText();
        if (!QCoreApplication::arguments().isEmpty())
            help.replace(QCoreApplication::arguments().constFirst(), QStringLiteral("kmm"));
        Out(help.replace(QLatin1String("Usage:"), QLatin1String("Aufruf:"))
                .replace(QLatin1String("Options:"), QLatin1String("Optionen:"))
                .replace(QLatin1String("Arguments:"), QLatin1String("Argumente:"))
                .replace(QLatin1String("[options]"), QLatin1String("[Optionen]"))
                .replace(QLatin1String("Displays help on commandline options."), QLatin1String("Zeigt diese Hilfe."))
                .replace(QLatin1String("Displays version information."), QLatin1String("Zeigt die Version.")));
        return kDone;
    }
    if (options.isSet(QStringLiteral("version"))) {
        Out(QStringLiteral("kmm %1\n").arg(QStringLiteral(KMM_VERSION)));
        return kDone;
    }
    const qsizetype expected = info->arguments == nullptr ? 1 : 2;
    const QStringList positional = options.positionalArguments();
    if (positional.size() < expected || (command != QLatin1String("set") && positional.size() > expected))
        return Fail(
            kUsageError, QStringLiteral("Falsche Anzahl Argumente für \"%1\" (\"kmm %1 --help\").").arg(command));

    if (command == QLatin1String("listen"))
        return TListenCommand::Run(options);
    TSession own;
    session = &own;
    if (command == QLatin1String("ports"))
        return Ports();
    if (command == QLatin1String("scan"))
        return Scan();
    if (command == QLatin1String("read"))
        return Read();
    if (command == QLatin1String("set"))
        return Set();
    if (command == QLatin1String("backup"))
        return Backup();
    if (command == QLatin1String("restore"))
        return Restore();
    if (command == QLatin1String("reset-fault"))
        return ResetFault();
    return Update();
}

int TKmm::OpenLink()
{
    const bool tcp = parser->isSet(QStringLiteral("tcp"));
    const bool serial = parser->isSet(QStringLiteral("port"));
    if (tcp == serial)
        return Fail(kUsageError,
            QStringLiteral("Bitte genau eine Verbindung angeben: --tcp HOST[:PORT] oder --port SCHNITTSTELLE."));
    QString reason;
    if (tcp) {
        QString host = parser->value(QStringLiteral("tcp"));
        uint16_t port = kDefaultTcpPort;
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool ok = false;
            const uint32_t number = host.mid(colon + 1).toUInt(&ok);
            if (!ok || number == 0 || number > 65535)
                return Fail(kUsageError, QStringLiteral("Ungültiger Port in \"%1\".").arg(host));
            port = static_cast<uint16_t>(number);
            host.truncate(colon);
        }
        if (host.isEmpty())
            return Fail(kUsageError, QStringLiteral("Kein Host angegeben."));
        return session->OpenTcp(host, port, reason) ? kDone : Fail(kDeviceError, reason);
    }
    const int baud = static_cast<int>(
        std::find(std::begin(kBaudRates), std::end(kBaudRates), parser->value(QStringLiteral("baud")).toInt())
        - std::begin(kBaudRates));
    if (baud >= static_cast<int>(std::size(kBaudRates)))
        return Fail(
            kUsageError, QStringLiteral("Ungültige Baudrate \"%1\".").arg(parser->value(QStringLiteral("baud"))));
    int parity = -1;
    for (int k = 0; k < static_cast<int>(std::size(kParities)); ++k) {
        if (parser->value(QStringLiteral("parity")).compare(QLatin1String(kParities[k]), Qt::CaseInsensitive) == 0)
            parity = k;
    }
    if (parity < 0)
        return Fail(kUsageError,
            QStringLiteral("Ungültiges Format \"%1\" (8N1, 8E1, 8O1 oder 8N2).")
                .arg(parser->value(QStringLiteral("parity"))));
    return session->OpenSerial(parser->value(QStringLiteral("port")), baud, parity, reason)
        ? kDone
        : Fail(kDeviceError, reason);
}

int TKmm::ConnectDevice()
{
    bool ok = false;
    const uint32_t unit = parser->value(QStringLiteral("unit")).toUInt(&ok);
    if (!ok || unit < 1 || unit > 247)
        return Fail(kUsageError,
            QStringLiteral("Ungültige Slave-Adresse \"%1\" (1 bis 247).").arg(parser->value(QStringLiteral("unit"))));
    if (const int code = OpenLink(); code != kDone)
        return code;
    QString reason;
    return session->Connect(static_cast<uint8_t>(unit), reason) ? kDone : Fail(kDeviceError, reason);
}

int TKmm::CheckFirmware()
{
    if (session->IsBootloader())
        return Fail(kDeviceError,
            QStringLiteral("Die Ladesteuerung ist im Bootloader; Einstellungen gibt es nur bei laufender Firmware."));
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
        Err(QStringLiteral("Keine Schnittstelle gefunden."));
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
                DrawBar(QStringLiteral("Scanne..."), probed, total);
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
        const QString label = QString::fromUtf8(LabelOf(entry, basic));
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
            return Fail(kUsageError, QStringLiteral("\"%1\" ist keine Zuweisung SCHLUESSEL=WERT.").arg(argument));
        const QString key = argument.left(equals);
        const CatalogEntry* entry = CatalogKey(key.toStdString());
        if (entry == nullptr || !IsSetting(*entry))
            return Fail(kUsageError, QStringLiteral("Unbekannte Einstellung \"%1\".").arg(key));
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
                QStringLiteral("Einstellung \"%1\" gibt es bei dieser Variante nicht.")
                    .arg(QString::fromStdString(key)));
        uint32_t value = 0;
        if (!ParseValue(entry, text, basic, value) || !ValueAllowed(entry, value, basic))
            return Fail(kUsageError,
                QStringLiteral("Ungültiger Wert \"%1\" für \"%2\".").arg(text, QString::fromStdString(key)));
        wanted[key] = value;
    }
    return WriteAndVerify(wanted);
}

// Only the writes that carry a changed value run: the settings chain of "Änderungen übernehmen"
// (from its second transaction when only extended settings changed) and the RS485 save.
int TKmm::WriteAndVerify(const std::map<std::string, uint32_t>& wanted)
{
    TRegister& registers = session->Registers();
    bool settings = false;
    bool extended = false;
    bool rs485 = false;
    for (const auto& [key, value] : wanted) {
        const CatalogEntry& entry = *CatalogKey(key);
        uint32_t now = 0;
        if (RawValue(registers, entry, now) && now == value)
            continue;
        StoreValue(registers, entry, value);
        settings = settings || entry.write == WriteCarrier::Settings;
        extended = extended || entry.write == WriteCarrier::ExtendedSettings;
        rs485 = rs485 || entry.write == WriteCarrier::Rs485;
    }
    if (!settings && !extended && !rs485) {
        Err(QStringLiteral("Keine Änderungen."));
        return kDone;
    }
    QString reason;
    if ((settings || extended)
        && !session->RunJob(
            settings ? JobCode::WriteSettings : JobCode::WriteExtendedSettings, kWriteTimeoutMs, reason))
        return Fail(kDeviceError, QStringLiteral("Schreiben fehlgeschlagen: %1").arg(reason));
    if (rs485 && !session->RunJob(JobCode::SaveRs485, kWriteTimeoutMs, reason))
        return Fail(kDeviceError, QStringLiteral("RS485-Einstellungen speichern fehlgeschlagen: %1").arg(reason));
    if (!session->RunJob(JobCode::ReadIdentity, kWriteTimeoutMs, reason))
        return Fail(kDeviceError, QStringLiteral("Rücklesen fehlgeschlagen: %1").arg(reason));
    int differing = 0;
    for (const auto& [key, value] : wanted) {
        const CatalogEntry& entry = *CatalogKey(key);
        uint32_t now = 0;
        if (!RawValue(registers, entry, now) || now != value) {
            Err(QStringLiteral("Rückgelesener Wert weicht ab: %1 soll %2 sein, ist %3.")
                    .arg(QString::fromStdString(key))
                    .arg(value)
                    .arg(now));
            ++differing;
        }
    }
    if (differing > 0)
        return kReadBackDiffers;
    Err(QStringLiteral("Einstellungen geschrieben und bestätigt."));
    return kDone;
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
        return Fail(kDeviceError, QStringLiteral("Einstellungen konnten nicht gelesen werden."));
    QSaveFile file(path);
    const QByteArray json = BackupToJson(backup);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        return Fail(kUsageError,
            QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, file.errorString()));
    Err(QStringLiteral("%1 Einstellungen gesichert in %2.").arg(backup.settings.size()).arg(path));
    return kDone;
}

int TKmm::Restore()
{
    const QString path = parser->positionalArguments().at(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(kUsageError,
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file.errorString()));
    TSettingsBackup backup;
    QString reason;
    if (!BackupFromJson(file.readAll(), backup, reason))
        return Fail(kUsageError, QStringLiteral("%1: %2").arg(path, reason));
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    if (const int code = CheckFirmware(); code != kDone)
        return code;
    const TRegister& registers = session->Registers();
    uint16_t type = 0;
    registers.GetU16(kProductTypeRow, type);
    const bool force = parser->isSet(QStringLiteral("force"));
    if (type != backup.productType && !force)
        return Fail(kUsageError,
            QStringLiteral("Die Datei gehört zu einer Ladesteuerung der Variante \"%1\", verbunden ist \"%2\" "
                           "(--force lädt trotzdem).")
                .arg(backup.variant, VariantName(type)));
    const bool basic = session->IsBasic();
    const bool includeRs485 = parser->isSet(QStringLiteral("include-rs485"));
    std::map<std::string, uint32_t> wanted;
    int differences = 0;
    for (const auto& [key, value] : backup.settings) {
        const CatalogEntry& entry = *CatalogKey(key);
        if ((entry.write == WriteCarrier::Rs485 && !includeRs485) || !AppliesTo(entry, basic, false))
            continue;
        if (!ValueAllowed(entry, value, basic))
            return Fail(kUsageError,
                QStringLiteral("Ungültiger Wert für \"%1\" bei dieser Ladesteuerung.")
                    .arg(QString::fromStdString(key)));
        uint32_t now = 0;
        if (!RawValue(registers, entry, now))
            continue;
        wanted[key] = value;
        if (now != value) {
            ++differences;
            Out(QStringLiteral("%1: %2 -> %3 (%4 -> %5)\n")
                    .arg(QString::fromLatin1(entry.key))
                    .arg(now)
                    .arg(value)
                    .arg(QString::fromStdString(ValueText(entry, now, basic)),
                        QString::fromStdString(ValueText(entry, value, basic))));
        }
    }
    if (differences == 0) {
        Err(QStringLiteral("Keine Unterschiede, nichts geschrieben."));
        return kDone;
    }
    if (parser->isSet(QStringLiteral("dry-run"))) {
        Err(QStringLiteral("%1 Unterschiede, nichts geschrieben (--dry-run).").arg(differences));
        return kDone;
    }
    return WriteAndVerify(wanted);
}

int TKmm::ResetFault()
{
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    if (const int code = CheckFirmware(); code != kDone)
        return code;
    QString reason;
    if (!session->RunJob(JobCode::ResetFault, kWriteTimeoutMs, reason))
        return Fail(kDeviceError, QStringLiteral("Fehler zurücksetzen fehlgeschlagen: %1").arg(reason));
    Err(QStringLiteral("Fehler erfolgreich zurückgesetzt."));
    return kDone;
}

int TKmm::Update()
{
    const QString path = parser->positionalArguments().at(1);
    const bool bar = OnTerminal();
    const bool json = parser->isSet(QStringLiteral("json"));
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
                DrawBar(QStringLiteral("Firmware-Update"), position, maximum);
        }});
    try {
        if (!image.Load(std::filesystem::path(path.toStdU16String())))
            return Fail(kUsageError, QStringLiteral("Firmware-Datei beschädigt: %1").arg(path));
    } catch (const std::exception&) {
        return Fail(kUsageError, QStringLiteral("Firmware-Datei kann nicht geöffnet werden: %1").arg(path));
    }
    if (const int code = ConnectDevice(); code != kDone)
        return code;
    const int blocks = image.Size() / TUpdate::kBlockSize;
    QString reason;
    const bool done = session->Update(image, 60000 + blocks * 500, reason);
    if (bar && !json)
        std::fputs("\n", stderr);
    if (!done)
        return Fail(kDeviceError, reason);
    if (json)
        Out(QStringLiteral("{\"done\": true, \"blocks\": %1}\n").arg(blocks));
    Err(QStringLiteral("Firmware-Update abgeschlossen (%1 Blöcke).").arg(blocks));
    return kDone;
}
