#include "WatchCommand.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "Catalog.h"
#include "Console.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "Session.h"
#include "Trend.h"
#include "Watch.h"

using namespace KmmExit;

QList<QCommandLineOption> TWatchCommand::Options()
{
    return {
        QCommandLineOption{QStringLiteral("interval"),
            tr("Sekunden zwischen zwei Durchläufen (Vorgabe: so schnell die Abfrage läuft)."), QStringLiteral("S")},
        QCommandLineOption{QStringLiteral("seconds"), tr("Nach N Sekunden enden (Vorgabe: bis SIGINT oder SIGTERM)."),
            QStringLiteral("N")},
        QCommandLineOption{QStringLiteral("csv"), tr("Ausgabe als CSV (wie eine Aufzeichnung).")},
        QCommandLineOption{QStringLiteral("json"), tr("Ausgabe als JSON-Zeilen, Ereignisse inbegriffen.")},
        QCommandLineOption{QStringLiteral("out"), tr("In DATEI statt auf die Standardausgabe schreiben."), tr("DATEI")},
    };
}

int TWatchCommand::Run(const KmmCall& call)
{
    TWatchOptions watch;
    for (const QString& key : call.options.positionalArguments().mid(1)) {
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
        if (!call.options.isSet(option))
            continue;
        bool ok = false;
        const double value = call.options.value(option).toDouble(&ok);
        if (!ok || !(value > 0) || value > 366.0 * 86400)
            return Fail(kUsageError,
                tr("Ungültiger Wert \"%1\" für --%2 (eine Zahl größer 0).").arg(call.options.value(option), option));
        *target = static_cast<int64_t>(value * 1000);
    }
    if (call.options.isSet(QStringLiteral("csv")) && call.options.isSet(QStringLiteral("json")))
        return Fail(kUsageError, tr("Bitte nur eines von --csv und --json angeben."));
    watch.format = call.options.isSet(QStringLiteral("csv")) ? TWatchOptions::Format::Csv
        : call.options.isSet(QStringLiteral("json"))         ? TWatchOptions::Format::Json
                                                             : TWatchOptions::Format::Text;
    watch.outPath = call.options.value(QStringLiteral("out"));
    TSession& session = *call.session;
    if (const int code = TLinkOptions::Connect(call.options, session); code != kDone)
        return code;
    if (const int code = TLinkOptions::CheckFirmware(session); code != kDone)
        return code;
    TWatch run(session, watch, [&call, &session] {
        session.CloseLink();
        return TLinkOptions::Connect(call.options, session) == kDone;
    });
    return run.Run();
}
