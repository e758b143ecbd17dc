#include "CommandTable.h"

#include <QCoreApplication>

#include "BackupCommand.h"
#include "ListenCommand.h"
#include "PortsCommand.h"
#include "ReadCommand.h"
#include "ResetFaultCommand.h"
#include "RestoreCommand.h"
#include "ScanCommand.h"
#include "ServeCommand.h"
#include "SetCommand.h"
#include "UpdateCommand.h"
#include "WatchCommand.h"

namespace {

using Scope = TLinkOptions::Scope;
constexpr int kAny = KmmCommand::kAnyCount;

const KmmCommand kCommands[] = {
    {"ports", QT_TRANSLATE_NOOP("Kmm", "Listet die Schnittstellen, die auch das Fenster anbietet."), nullptr, 0, 0,
        Scope::None, true, nullptr, &TPortsCommand::Run},
    {"scan", QT_TRANSLATE_NOOP("Kmm", "Sucht Ladesteuerungen an den Adressen 2 bis 99."), nullptr, 0, 0, Scope::Line,
        true, &TScanCommand::Options, &TScanCommand::Run, true},
    {"read", QT_TRANSLATE_NOOP("Kmm", "Liest Identität, Status und Einstellungen."), nullptr, 0, 0, Scope::Device, true,
        &TReadCommand::Options, &TReadCommand::Run, true},
    {"set", QT_TRANSLATE_NOOP("Kmm", "Ändert einzelne Einstellungen und liest sie zurück."),
        QT_TRANSLATE_NOOP("Kmm", "SCHLUESSEL=WERT..."), 1, kAny, Scope::Device, true, &TSetCommand::Options,
        &TSetCommand::Run, true},
    {"backup", QT_TRANSLATE_NOOP("Kmm", "Sichert die Einstellungen in eine Datei."), QT_TRANSLATE_NOOP("Kmm", "DATEI"),
        1, 1, Scope::Device, true, nullptr, &TBackupCommand::Run, true},
    {"restore", QT_TRANSLATE_NOOP("Kmm", "Lädt Einstellungen aus einer Datei in die Ladesteuerung."),
        QT_TRANSLATE_NOOP("Kmm", "DATEI"), 1, 1, Scope::Device, true, &TRestoreCommand::Options, &TRestoreCommand::Run,
        true},
    {"reset-fault", QT_TRANSLATE_NOOP("Kmm", "Setzt den Fehler der Ladesteuerung zurück."), nullptr, 0, 0,
        Scope::Device, true, nullptr, &TResetFaultCommand::Run, true},
    {"update", QT_TRANSLATE_NOOP("Kmm", "Spielt eine Firmware ein."), QT_TRANSLATE_NOOP("Kmm", "DATEI"), 1, 1,
        Scope::Device, true, &TUpdateCommand::Options, &TUpdateCommand::Run, true},
    {"watch", QT_TRANSLATE_NOOP("Kmm", "Liest den Status fortlaufend und schreibt eine Zeile je Durchlauf."),
        QT_TRANSLATE_NOOP("Kmm", "[SCHLUESSEL...]"), 0, kAny, Scope::Device, true, &TWatchCommand::Options,
        &TWatchCommand::Run},
    // Listening opens its port read-only, without the session's link.
    {"listen", QT_TRANSLATE_NOOP("Kmm", "Hört einem Bus mit eigenem Master zu, ohne ein Byte zu senden."), nullptr, 0,
        0, Scope::Listen, false, &TListenCommand::Options, &TListenCommand::Run},
    {"serve", QT_TRANSLATE_NOOP("Kmm", "Teilt einen Bus als Gateway unter Modbus-TCP-Clients (Rollen, Prioritäten)."),
        nullptr, 0, 0, Scope::None, false, &TServeCommand::Options, &TServeCommand::Run, false,
        &TServeCommand::Repeatable},
};

} // namespace

std::span<const KmmCommand> KmmCommands()
{
    return kCommands;
}

const KmmCommand* FindKmmCommand(const QString& name)
{
    for (const KmmCommand& command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QList<QCommandLineOption> KmmCommandOptions(const KmmCommand& command)
{
    QList<QCommandLineOption> options{{QStringLiteral("lang"),
        QCoreApplication::translate(
            "Kmm", "Sprache der Meldungen und Ausgaben: de oder en (Vorgabe de, sonst aus KMM_LANG)."),
        QStringLiteral("de|en")}};
    options.append(TLinkOptions::Options(command.link));
    if (command.json)
        options.append({QStringLiteral("json"),
            QCoreApplication::translate(
                "Kmm", "Ergebnis als JSON-Objekt (Schema kmm/1) in der letzten Zeile der Ausgabe.")});
    if (command.options != nullptr)
        options.append(command.options());
    return options;
}

QStringList KmmOptionsWithValue()
{
    QStringList written;
    for (const KmmCommand& command : kCommands) {
        for (const QCommandLineOption& option : KmmCommandOptions(command)) {
            if (option.valueName().isEmpty())
                continue;
            for (const QString& name : option.names()) {
                const QString text = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
                if (!written.contains(text))
                    written.append(text);
            }
        }
    }
    return written;
}
