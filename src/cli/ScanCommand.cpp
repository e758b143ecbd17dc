#include "ScanCommand.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <cstdio>

#include "Console.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "Manager.h"
#include "Session.h"

using namespace KmmExit;

namespace {
constexpr int kScanFirst = 2;
constexpr int kScanLast = 99;
} // namespace

QList<QCommandLineOption> TScanCommand::Options()
{
    return {TLinkOptions::ScanTimeout(),
        {QStringLiteral("scan-last"), tr("Letzte Adresse, die der Scan fragt (2 bis 99, Vorgabe 99)."),
            QStringLiteral("N")}};
}

int TScanCommand::Run(const KmmCall& call)
{
    int last = kScanLast;
    if (call.options.isSet(QStringLiteral("scan-last"))) {
        bool ok = false;
        last = call.options.value(QStringLiteral("scan-last")).toInt(&ok);
        if (!ok || last < kScanFirst || last > kScanLast)
            return Fail(kUsageError,
                tr("Ungültige letzte Adresse \"%1\" (%2 bis %3).")
                    .arg(call.options.value(QStringLiteral("scan-last")))
                    .arg(kScanFirst)
                    .arg(kScanLast));
    }
    TSession& session = *call.session;
    if (const int code = TLinkOptions::Open(call.options, session, true); code != kDone)
        return code;
    session.Manager().SetScanLast(static_cast<uint8_t>(last));
    const bool bar = OnTerminal();
    int drawn = -1;
    QJsonArray slaves;
    QString reason;
    const bool done = session.Scan(
        [bar, &slaves](int slave) {
            if (bar)
                ClearBarLine();
            slaves.append(slave);
            if (!KmmJson::On())
                Out(QStringLiteral("%1\n").arg(slave));
        },
        [bar, &drawn](int probed, int total) {
            if (bar && probed != drawn && probed > 0) {
                drawn = probed;
                DrawBar(tr("Scanne..."), probed, total);
            }
        },
        reason);
    if (bar)
        std::fputs("\n", stderr);
    KmmJson::Set(QStringLiteral("slaves"), slaves);
    const TManager::ScanLateness late = session.Manager().ScanLate();
    if (late.answers > 0) {
        KmmJson::Set(QStringLiteral("late_answers"), static_cast<int>(late.answers));
        KmmJson::Set(QStringLiteral("late_ms"), static_cast<int>(late.longestMs));
        KmmJson::Set(QStringLiteral("scan_timeout_ms"), static_cast<int>(late.waitMs));
        Err(tr("%1 Antworten kamen nach ihrer Wartezeit (bis %2 ms nach der Anfrage): Gateway? Die Wartezeit wurde "
               "auf %3 ms erhöht und die Adressen erneut gefragt; --scan-timeout-ms %3 spart das.")
                .arg(late.answers)
                .arg(late.longestMs)
                .arg(late.waitMs));
    }
    if (!done)
        return Fail(kDeviceError, reason);
    if (slaves.isEmpty())
        return Fail(kDeviceError, tr("Kein Gerät gefunden (Adressen %1 bis %2).").arg(kScanFirst).arg(last));
    return kDone;
}
