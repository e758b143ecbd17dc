#include "RestoreCommand.h"

#include <QCommandLineParser>
#include <QFile>

#include "Catalog.h"
#include "Console.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "Session.h"
#include "SettingsBackup.h"
#include "SettingsWriter.h"

using namespace KmmExit;

QList<QCommandLineOption> TRestoreCommand::Options()
{
    return {
        QCommandLineOption{QStringLiteral("dry-run"), tr("Nur die Unterschiede zeigen, nichts schreiben.")},
        QCommandLineOption{QStringLiteral("include-rs485"), tr("Auch Adresse, Baudrate und Parität laden.")},
        QCommandLineOption{QStringLiteral("force"), tr("Auch bei anderem Produkttyp oder anderer Variante laden.")},
    };
}

int TRestoreCommand::Run(const KmmCall& call)
{
    const QString path = call.options.positionalArguments().at(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(kUsageError, tr("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file.errorString()));
    TSettingsBackup backup;
    QString reason;
    if (!BackupFromJson(file.read(TSettingsBackup::kMaxFileBytes + 1), backup, reason))
        return Fail(kUsageError, QStringLiteral("%1: %2").arg(path, reason));
    TSession& session = *call.session;
    if (const int code = TLinkOptions::Connect(call.options, session); code != kDone)
        return code;
    if (const int code = TLinkOptions::CheckFirmware(session); code != kDone)
        return code;
    const TRegister& registers = session.Registers();
    PlanOptions options;
    options.includeRs485 = call.options.isSet(QStringLiteral("include-rs485"));
    options.anyProduct = call.options.isSet(QStringLiteral("force"));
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
    const bool dryRun = call.options.isSet(QStringLiteral("dry-run"));
    KmmJson::Set(QStringLiteral("dry_run"), dryRun);
    const int differences = TSettingsWriter::ShowPlan(plan, session.IsBasic());
    if (differences == 0) {
        Err(tr("Keine Unterschiede, nichts geschrieben."));
        return kDone;
    }
    if (dryRun) {
        Err(tr("%1 Unterschiede, nichts geschrieben (--dry-run).").arg(differences));
        return kDone;
    }
    return TSettingsWriter(call.options, session).WriteAndVerify(plan);
}
