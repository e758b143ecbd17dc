#include "UpdateCommand.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <filesystem>

#include "Catalog.h"
#include "Console.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "Manager.h"
#include "Session.h"
#include "Update.h"
#include "UpdateBudget.h"

using namespace KmmExit;

namespace {

constexpr int kMaxRetries = 1000;

// The software version the controller reported at its last read; false when it gave none.
bool SoftwareVersion(TSession& session, uint32_t& version)
{
    const CatalogEntry* entry = CatalogKey("software_version");
    return entry != nullptr && RawValue(session.Registers(), *entry, version);
}

// The bootloader's firmware state as the last read showed it, in words.
QString FirmwareState(TSession& session)
{
    const CatalogEntry* entry = CatalogKey("firmware_state");
    uint32_t state = 0;
    if (entry == nullptr || !RawValue(session.Registers(), *entry, state))
        return TUpdateCommand::tr("unbekannt");
    return QString::fromStdString(ShownValueText(*entry, state, session.IsBasic()));
}

} // namespace

QList<QCommandLineOption> TUpdateCommand::Options()
{
    return {
        QCommandLineOption{QStringLiteral("if-version-differs"),
            tr("Nichts einspielen, wenn die Ladesteuerung schon Version V hat; danach muss sie V melden."),
            QStringLiteral("V")},
        QCommandLineOption{QStringLiteral("retries"),
            tr("Fehlgeschlagene Schritte bis zu N-mal insgesamt wiederholen (Vorgabe 0, höchstens %1).")
                .arg(kMaxRetries),
            QStringLiteral("N"), QStringLiteral("0")},
    };
}

int TUpdateCommand::Run(const KmmCall& call)
{
    const QString path = call.options.positionalArguments().at(1);
    const bool bar = OnTerminal();
    const bool json = KmmJson::On();
    bool retriesOk = false;
    const int retries = call.options.value(QStringLiteral("retries")).toInt(&retriesOk);
    if (!retriesOk || retries < 0 || retries > kMaxRetries)
        return Fail(kUsageError,
            tr("Ungültige Anzahl Wiederholungen \"%1\" (0 bis %2).")
                .arg(call.options.value(QStringLiteral("retries")))
                .arg(kMaxRetries));
    const bool versionGiven = call.options.isSet(QStringLiteral("if-version-differs"));
    bool versionOk = !versionGiven;
    const uint32_t wantedVersion = call.options.value(QStringLiteral("if-version-differs")).toUInt(&versionOk);
    if (versionGiven && (!versionOk || wantedVersion > 0xFFFF))
        return Fail(kUsageError,
            tr("Ungültige Version \"%1\" (0 bis 65535).")
                .arg(call.options.value(QStringLiteral("if-version-differs"))));
    int64_t maximum = 0;
    int64_t lastPercent = -1;
    TUpdate image(ProgressSink{[&maximum](int64_t m) { maximum = m; },
        [&](int64_t position) {
            if (maximum <= 0)
                return;
            const int64_t percent = UpdateBudget::Percent(position, maximum);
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
        if (!image.Load(std::filesystem::path(path.toStdU16String()))) {
            if (image.LastRefusal() == TUpdate::Refusal::TooLarge)
                return Fail(kUsageError,
                    tr("Firmware-Datei zu groß: %1 hat %2 Bytes, der Bootloader zählt höchstens %3 Blöcke zu 64 "
                       "Bytes (%4 Bytes).")
                        .arg(path)
                        .arg(QFileInfo(path).size())
                        .arg(TUpdate::kMaxBlocks)
                        .arg(TUpdate::kMaxBlocks * TUpdate::kBlockSize));
            return Fail(kUsageError, tr("Firmware-Datei beschädigt: %1").arg(path));
        }
    } catch (const std::exception&) {
        return Fail(kUsageError, tr("Firmware-Datei kann nicht geöffnet werden: %1").arg(path));
    }
    TSession& session = *call.session;
    if (const int code = TLinkOptions::Connect(call.options, session); code != kDone)
        return code;
    const int64_t blocks = image.Size() / TUpdate::kBlockSize;
    uint32_t before = 0;
    const bool versionKnown = SoftwareVersion(session, before);
    if (versionKnown)
        KmmJson::Set(QStringLiteral("version_before"), static_cast<qint64>(before));
    // A controller in its bootloader has no running firmware, whatever version it reports.
    if (versionGiven && versionKnown && before == wantedVersion && !session.IsBootloader()) {
        KmmJson::Set(QStringLiteral("version_after"), static_cast<qint64>(before));
        Err(tr("Die Ladesteuerung hat schon Version %1, nichts eingespielt.").arg(before));
        return kDone;
    }
    session.SetUpdateRetries(retries, [bar, json](const UpdateRetry& retry) {
        const QString cause = QString::fromStdString(retry.cause);
        const QString action = QString::fromStdString(retry.action);
        if (bar && !json)
            ClearBarLine();
        Err(tr("Wiederholung %1 von %2: Block %3 von %4, %5; %6.")
                .arg(retry.used)
                .arg(retry.budget)
                .arg(retry.block)
                .arg(retry.blocks)
                .arg(cause, action));
        if (json)
            Out(QString::fromUtf8(QJsonDocument(
                    QJsonObject{{QStringLiteral("retry"), retry.used}, {QStringLiteral("budget"), retry.budget},
                        {QStringLiteral("block"), static_cast<qint64>(retry.block)},
                        {QStringLiteral("blocks"), static_cast<qint64>(retry.blocks)}, {QStringLiteral("cause"), cause},
                        {QStringLiteral("action"),
                            action}}).toJson(QJsonDocument::Compact))
                + QLatin1Char('\n'));
    });
    QString reason;
    KmmJson::Set(QStringLiteral("changed"), true);
    KmmJson::Set(QStringLiteral("blocks"), static_cast<qint64>(blocks));
    const bool done = session.Update(image, UpdateBudget::TimeLimitMs(blocks, retries), reason);
    if (bar && !json)
        std::fputs("\n", stderr);
    if (!done)
        return Fail(kDeviceError, reason);
    KmmJson::Set(QStringLiteral("retries"), session.RetriesUsed());
    // The version to compare is read anew, not taken from the update's own chain.
    if (versionGiven && !session.RunJob(JobCode::ReadIdentity, TSession::kWriteTimeoutMs, reason))
        return Fail(kDeviceError, tr("Rücklesen fehlgeschlagen: %1").arg(reason));
    uint32_t after = 0;
    if (SoftwareVersion(session, after))
        KmmJson::Set(QStringLiteral("version_after"), static_cast<qint64>(after));
    // Every write confirmed, yet a bootloader that found the image faulty stays: the firmware does not run.
    if (session.IsBootloader())
        return Fail(kReadBackDiffers,
            tr("Nach dem Update wartet die Ladesteuerung weiter im Bootloader (Firmware-Status: %1), die Firmware "
               "läuft nicht.")
                .arg(FirmwareState(session)));
    if (retries > 0)
        Err(tr("Firmware-Update abgeschlossen (%1 Blöcke, %2 von %3 Wiederholungen verbraucht).")
                .arg(blocks)
                .arg(session.RetriesUsed())
                .arg(retries));
    else
        Err(tr("Firmware-Update abgeschlossen (%1 Blöcke).").arg(blocks));
    if (versionGiven && after != wantedVersion)
        return Fail(kReadBackDiffers,
            tr("Nach dem Update meldet die Ladesteuerung Version %1 statt %2.").arg(after).arg(wantedVersion));
    return kDone;
}
