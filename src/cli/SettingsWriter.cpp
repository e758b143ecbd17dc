/*
 * Shows a settings plan and carries it out on the controller, then proves the result by reading
 * back. WriteAndVerify puts the plan into the session's registers, runs only the write jobs it
 * needs and compares the registers after a fresh read. If the RS485 save moves the controller to
 * another address, the read-back follows it there, or gives advice instead. When a job fails
 * midway, ReportPartialWrite sorts the changed keys into written and missing.
 */
#include "SettingsWriter.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "Catalog.h"
#include "Console.h"
#include "LineChange.h"
#include "LineSettings.h"
#include "Manager.h"
#include "Session.h"
#include "SettingsBackup.h"
#include "Trend.h"

using namespace KmmExit;

TSettingsWriter::TSettingsWriter(const QCommandLineParser& options, TSession& session)
    : options(options)
    , session(session)
{ }

int TSettingsWriter::ShowPlan(const SettingsPlan& plan, bool basic)
{
    QJsonArray changes;
    for (const PlannedSetting& setting : plan.settings) {
        if (!setting.Changes())
            continue;
        const QString key = QString::fromLatin1(setting.entry->key);
        // A setting whose present value could not be read appears as "?" in the text output and as
        // null in JSON, so it is not mistaken for 0.
        const QString before
            = setting.read ? QString::fromStdString(ShownValueText(*setting.entry, setting.now, basic)) : QString();
        const QString after = QString::fromStdString(ShownValueText(*setting.entry, setting.value, basic));
        if (KmmJson::On()) {
            changes.append(QJsonObject{{QStringLiteral("key"), key},
                {QStringLiteral("before"), setting.read ? QJsonValue(static_cast<qint64>(setting.now)) : QJsonValue()},
                {QStringLiteral("after"), static_cast<qint64>(setting.value)},
                {QStringLiteral("before_text"), setting.read ? QJsonValue(before) : QJsonValue()},
                {QStringLiteral("after_text"), after}});
        } else {
            Out(QStringLiteral("%1: %2 -> %3 (%4 -> %5)\n")
                    .arg(key, setting.read ? QString::number(setting.now) : QStringLiteral("?"))
                    .arg(setting.value)
                    .arg(before, after));
        }
    }
    // Set even when the array is empty, so JSON readers find the key in either case.
    KmmJson::Set(QStringLiteral("changes"), changes);
    return plan.ChangeCount();
}

// Only the writes that carry a changed value run: the settings chain of "Änderungen übernehmen"
// (from its second transaction when only extended settings changed) and the RS485 save.
int TSettingsWriter::WriteAndVerify(const SettingsPlan& plan)
{
    TRegister& registers = session.Registers();
    // Two sets with different uses: the final comparison and NewLine need every planned value,
    // changed or not, while the report after a failure names only the changed ones.
    std::map<std::string, uint32_t> wanted;
    std::map<std::string, uint32_t> changed;
    for (const PlannedSetting& setting : plan.settings) {
        wanted[setting.entry->key] = setting.value;
        if (setting.Changes())
            changed[setting.entry->key] = setting.value;
    }
    // RunJob is passed no values, so the plan has to be in the registers before the first job
    // starts.
    ApplyPlan(plan, registers);
    const bool settings = plan.Carries(WriteCarrier::Settings);
    const bool extended = plan.Carries(WriteCarrier::ExtendedSettings);
    const bool rs485 = plan.Carries(WriteCarrier::Rs485);
    if (!settings && !extended && !rs485) {
        Err(tr("Keine Änderungen."));
        return kDone;
    }
    // From the first write on the controller may have changed, whatever comes after.
    KmmJson::Set(QStringLiteral("changed"), true);
    // The carriers whose write the controller answered.
    std::set<int> confirmed;
    QString reason;
    if (settings || extended) {
        if (!session.RunJob(settings ? JobCode::WriteSettings : JobCode::WriteExtendedSettings,
                TSession::kWriteTimeoutMs, reason)) {
            // The chain goes on from WriteSettings to WriteExtendedSettings. If it broke in the
            // second job, the first was answered, so its keys count as confirmed even if no
            // read-back succeeds later.
            if (settings && session.LastJob() == JobCode::WriteExtendedSettings)
                confirmed.insert(static_cast<int>(WriteCarrier::Settings));
            return ReportPartialWrite(changed, confirmed, tr("Schreiben fehlgeschlagen: %1").arg(reason));
        }
        // Both are marked even if only the extended job ran; the plan then carried nothing for
        // Settings, so no changed key is wrongly reported.
        confirmed.insert(static_cast<int>(WriteCarrier::Settings));
        confirmed.insert(static_cast<int>(WriteCarrier::ExtendedSettings));
    }
    // The RS485 save comes last because it can change the address, speed or format the link
    // depends on. Run earlier, it could cut off the settings jobs.
    if (rs485 && !session.RunJob(JobCode::SaveRs485, TSession::kWriteTimeoutMs, reason))
        return ReportPartialWrite(
            changed, confirmed, tr("RS485-Einstellungen speichern fehlgeschlagen: %1").arg(reason));
    // Taken before any Connect to a new address, so the callback gets the address the write went
    // to. It is called ahead of the read-back, so a write is reported even if the comparison
    // fails.
    const uint8_t before = session.Slave();
    if (onWritten)
        onWritten(WallClockMillis(), before);
    uint8_t address = before;
    QString advice;
    if (rs485)
        NewLine(wanted, address, advice);
    // With advice to give, the run ends without a read-back and rests on the controller having
    // answered the write jobs.
    if (!advice.isEmpty()) {
        Err(tr("Einstellungen geschrieben und vom Gerät bestätigt."));
        Err(advice);
        return kDone;
    }
    // Connect reads the identity, status and extended block at the new address; at an unchanged
    // address the ReadIdentity chain refreshes the registers.
    if (address != before) {
        if (!session.Connect(address, reason))
            return Fail(
                kDeviceError, tr("Rücklesen an der neuen Adresse %1 fehlgeschlagen: %2").arg(address).arg(reason));
    } else if (!session.RunJob(JobCode::ReadIdentity, TSession::kWriteTimeoutMs, reason)) {
        return Fail(kDeviceError, tr("Rücklesen fehlgeschlagen: %1").arg(reason));
    }
    int differing = 0;
    for (const auto& [key, value] : wanted) {
        const CatalogEntry& entry = *CatalogKey(key);
        uint32_t now = 0;
        // A value that cannot be read counts as differing. The loop goes on after a mismatch, so
        // each one gets its own message.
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
    KmmJson::Set(QStringLiteral("unit"), address);
    if (address != before)
        Err(tr("Die Ladesteuerung antwortet jetzt an Adresse %1 (--unit %1).").arg(address));
    Err(tr("Einstellungen geschrieben und bestätigt."));
    return kDone;
}

void TSettingsWriter::NewLine(const std::map<std::string, uint32_t>& wanted, uint8_t& address, QString& advice) const
{
    // Returns the planned value for a key, or the fallback if the plan does not name it.
    const auto value = [&wanted](const char* key, uint32_t fallback) {
        const auto it = wanted.find(key);
        return it == wanted.end() ? fallback : it->second;
    };
    address = static_cast<uint8_t>(value("modbus_address", session.Slave()));
    LineChange change;
    change.serial = options.isSet(QStringLiteral("port"));
    change.port = options.value(QStringLiteral("port"));
    change.oldBaud = options.value(QStringLiteral("baud")).toInt();
    change.oldFormat = options.value(QStringLiteral("parity"));
    // The plan holds table indexes, not rates. The table's length serves as the "not planned"
    // fallback: it is never a valid index, so the tests below keep the old speed or format. A
    // planned rs485_baud of 1 gives kLineSpeeds[1].baudRate, no rs485_baud the value of --baud.
    const uint32_t baud = value("rs485_baud", kLineSpeedCount);
    const uint32_t format = value("rs485_parity", kLineFormatCount);
    change.newBaud = baud < kLineSpeedCount ? static_cast<int>(kLineSpeeds[baud].baudRate) : change.oldBaud;
    change.newFormat = format < kLineFormatCount ? QString::fromLatin1(kLineFormats[format].name) : change.oldFormat;
    change.oldAddress = session.Slave();
    change.newAddress = address;
    advice = LineChangeAdvice(change);
}

int TSettingsWriter::ReportPartialWrite(
    const std::map<std::string, uint32_t>& wanted, const std::set<int>& confirmed, const QString& failure)
{
    Err(failure);
    TRegister& registers = session.Registers();
    QString reason;
    // The registers were already given the planned values, so comparing them proves something only
    // after a successful read. Otherwise the answered carriers decide. If the RS485 save fails and
    // the read does too, RS485 keys are listed as missing while answered settings count as
    // written.
    const bool readBack = session.RunJob(JobCode::ReadIdentity, TSession::kWriteTimeoutMs, reason);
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
    KmmJson::Set(QStringLiteral("written"), QJsonArray::fromStringList(done));
    KmmJson::Set(QStringLiteral("missing"), QJsonArray::fromStringList(missing));
    if (!done.isEmpty())
        Err(tr("Geschrieben und bestätigt (%1): %2.").arg(how, done.join(QStringLiteral(", "))));
    if (!missing.isEmpty())
        Err(tr("Nicht geschrieben oder nicht bestätigt: %1.").arg(missing.join(QStringLiteral(", "))));
    Err(tr("Derselbe Befehl noch einmal schreibt nur, was noch fehlt."));
    // Returned even if the read-back finds every value in place, because a job did fail.
    return kDeviceError;
}
