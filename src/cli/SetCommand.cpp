#include "SetCommand.h"

#include <QCommandLineParser>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Console.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "Session.h"
#include "SetRecording.h"
#include "SettingsBackup.h"
#include "SettingsWriter.h"

using namespace KmmExit;

namespace {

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

// Checks KEY=VALUE arguments against the catalog before anything is sent.
int ParseAssignments(const QCommandLineParser& options, std::map<std::string, QString>& assignments)
{
    const QStringList arguments = options.positionalArguments().mid(1);
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return Fail(kUsageError, TSetCommand::tr("\"%1\" ist keine Zuweisung SCHLUESSEL=WERT.").arg(argument));
        const QString key = argument.left(equals);
        const CatalogEntry* entry = CatalogKey(key.toStdString());
        if (entry == nullptr || !IsSetting(*entry))
            return Fail(kUsageError, TSetCommand::tr("Unbekannte Einstellung \"%1\".").arg(key));
        assignments[entry->key] = argument.mid(equals + 1);
    }
    return kDone;
}

} // namespace

QList<QCommandLineOption> TSetCommand::Options()
{
    return {
        QCommandLineOption{QStringLiteral("dry-run"), tr("Nur die Unterschiede zeigen, nichts schreiben.")},
        QCommandLineOption{QStringLiteral("record"),
            tr("Das Schreiben als Ereignis an die Verlaufsaufzeichnung DATEI anhängen (etwa die von \"kmm watch --csv "
               "--out\"); eine neue DATEI wird angelegt."),
            tr("DATEI")},
    };
}

int TSetCommand::Run(const KmmCall& call)
{
    TSession& session = *call.session;
    std::map<std::string, QString> assignments;
    if (const int code = ParseAssignments(call.options, assignments); code != kDone)
        return code;
    // The recording is checked before anything is sent, so that a wrong file refuses the write.
    std::optional<TSetRecording> recording;
    if (call.options.isSet(QStringLiteral("record"))) {
        std::vector<const CatalogEntry*> keys;
        keys.reserve(assignments.size());
        for (const auto& assignment : assignments)
            keys.push_back(CatalogKey(assignment.first));
        recording.emplace(call.options.value(QStringLiteral("record")));
        if (const int code = recording->Check(keys); code != kDone)
            return code;
    }
    if (const int code = TLinkOptions::Connect(call.options, session); code != kDone)
        return code;
    if (const int code = TLinkOptions::CheckFirmware(session); code != kDone)
        return code;
    const bool basic = session.IsBasic();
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
    if (PlanValues(wanted, session.Registers(), plan) != SettingsPlan::Result::Planned)
        return Fail(kUsageError,
            tr("Einstellung \"%1\" lässt sich bei dieser Ladesteuerung nicht setzen.")
                .arg(plan.offending != nullptr ? QString::fromLatin1(plan.offending->key) : QString()));
    const bool dryRun = call.options.isSet(QStringLiteral("dry-run"));
    KmmJson::Set(QStringLiteral("dry_run"), dryRun);
    const int differences = TSettingsWriter::ShowPlan(plan, basic);
    if (dryRun) {
        Err(differences == 0 ? tr("Keine Unterschiede, nichts geschrieben.")
                             : tr("%1 Unterschiede, nichts geschrieben (--dry-run).").arg(differences));
        return kDone;
    }
    TSettingsWriter writer(call.options, session);
    QString notRecorded;
    if (recording) {
        // The line of a write, as the window records its own: the values that changed, in their columns.
        writer.onWritten = [&](int64_t timeMs, uint8_t slave) {
            TrendCycle cycle;
            cycle.kind = TrendCycle::Kind::Written;
            cycle.timeMs = timeMs;
            cycle.slave = slave;
            for (const PlannedSetting& setting : plan.settings) {
                if (setting.Changes())
                    cycle.values[static_cast<size_t>(setting.entry->row)] = setting.value;
            }
            QString reason;
            if (!recording->Append(cycle, basic, reason))
                notRecorded
                    = tr("Aufzeichnung \"%1\" nicht geschrieben: %2. Die Ladesteuerung ist trotzdem beschrieben.")
                          .arg(recording->Path(), reason);
        };
    }
    const int code = writer.WriteAndVerify(plan);
    if (notRecorded.isEmpty())
        return code;
    if (code == kDone)
        return Fail(kNotRecorded, notRecorded);
    Err(notRecorded);
    return code;
}
