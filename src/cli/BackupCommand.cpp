#include "BackupCommand.h"

#include <QCommandLineParser>

#include "Console.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "SaveFile.h"
#include "Session.h"
#include "SettingsBackup.h"

#ifndef KMM_VERSION
#define KMM_VERSION "unbekannt"
#endif

using namespace KmmExit;

int TBackupCommand::Run(const KmmCall& call)
{
    TSession& session = *call.session;
    const QString path = call.options.positionalArguments().at(1);
    if (const int code = TLinkOptions::Connect(call.options, session); code != kDone)
        return code;
    if (const int code = TLinkOptions::CheckFirmware(session); code != kDone)
        return code;
    TSettingsBackup backup;
    if (!TakeBackup(session.Registers(), session.Slave(), QStringLiteral(KMM_VERSION), backup))
        return Fail(kDeviceError, tr("Einstellungen konnten nicht gelesen werden."));
    QString reason;
    if (!SaveFile(path, BackupToJson(backup), reason))
        return Fail(kUsageError, tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason));
    KmmJson::Set(QStringLiteral("file"), path);
    KmmJson::Set(QStringLiteral("count"), static_cast<int>(backup.settings.size()));
    Err(tr("%1 Einstellungen gesichert in %2.").arg(backup.settings.size()).arg(path));
    return kDone;
}
