#include "ServeCommand.h"

#include <QCommandLineParser>
#include <QTimer>
#include <optional>

#include "Audit.h"
#include "Console.h"
#include "Gateway.h"
#include "KmmCall.h"
#include "LineSettings.h"
#include "ServeConfig.h"
#include "ServeServer.h"
#include "StopSignals.h"

namespace {

constexpr int kStopPollMs = 100;

// Options that take a value, in the order of the help; each is the setting of the same name.
struct ValueOption {
    const char* name;
    const char* help;
    const char* value;
};
const ValueOption kValueOptions[] = {
    {"config", QT_TRANSLATE_NOOP("Kmm", "Einstellungen aus DATEI lesen (Optionen gelten danach)."),
        QT_TRANSLATE_NOOP("Kmm", "DATEI")},
    {"port", QT_TRANSLATE_NOOP("Kmm", "Der Bus an einer seriellen Schnittstelle (USB-Seriennummer oder Pfad)."),
        QT_TRANSLATE_NOOP("Kmm", "SCHNITTSTELLE")},
    {"baud", QT_TRANSLATE_NOOP("Kmm", "Baudrate des Busses (wie bei kmm, Vorgabe 9600)."), "RATE"},
    {"parity", QT_TRANSLATE_NOOP("Kmm", "Format des Busses: 8N1, 8N2, 8E1 oder 8O1 (Vorgabe 8N1)."), "FORMAT"},
    {"rs485-delay-before-ms", QT_TRANSLATE_NOOP("Kmm", "RS485-Modus: Verzögerung vor dem Senden in ms."), "N"},
    {"rs485-delay-after-ms", QT_TRANSLATE_NOOP("Kmm", "RS485-Modus: Verzögerung nach dem Senden in ms."), "N"},
    {"rtu-tcp", QT_TRANSLATE_NOOP("Kmm", "Der Bus hinter einem Geräteserver (RTU über TCP) statt einer Schnittstelle."),
        "HOST:PORT"},
    {"listen",
        QT_TRANSLATE_NOOP("Kmm", "Modbus TCP für Clients an ADRESSE:PORT, mehrfach möglich (Vorgabe 127.0.0.1:502)."),
        QT_TRANSLATE_NOOP("Kmm", "ADRESSE:PORT")},
    {"rtu-listen", QT_TRANSLATE_NOOP("Kmm", "RTU über TCP für Clients an ADRESSE:PORT, mehrfach möglich."),
        QT_TRANSLATE_NOOP("Kmm", "ADRESSE:PORT")},
    {"monitor", QT_TRANSLATE_NOOP("Kmm", "Jedes Byte des Busses zum Mithören an ADRESSE:PORT (nur lesend)."),
        QT_TRANSLATE_NOOP("Kmm", "ADRESSE:PORT")},
    {"max-connections", QT_TRANSLATE_NOOP("Kmm", "Höchstens N Clients zugleich (Vorgabe 32)."), "N"},
    {"queue", QT_TRANSLATE_NOOP("Kmm", "Anfragen je Verbindung in der Warteschlange (Vorgabe 16; mehr: Ausnahme 06)."),
        "N"},
    {"max-wait-ms", QT_TRANSLATE_NOOP("Kmm", "Längste Wartezeit auf die Antwort einer Adresse in ms (Vorgabe 1000)."),
        "N"},
    {"read-retries",
        QT_TRANSLATE_NOOP("Kmm", "Leseanfragen ohne Antwort N-mal wiederholen (Vorgabe 0; Schreiben nie)."), "N"},
    {"audit", QT_TRANSLATE_NOOP("Kmm", "Das Protokoll der Schreibzugriffe und Abweisungen an DATEI anhängen."),
        QT_TRANSLATE_NOOP("Kmm", "DATEI")},
    {"client",
        QT_TRANSLATE_NOOP("Kmm",
            "Was Clients von ADRESSE[/PRÄFIX] dürfen: Rolle read, operate oder service, Priorität high, normal "
            "oder low; mehrfach möglich, in Anführungszeichen."),
        QT_TRANSLATE_NOOP("Kmm", "\"ADRESSE ROLLE [PRIORITÄT]\"")},
};
// Switches: the setting is "yes" when given.
const ValueOption kFlagOptions[] = {
    {"rs485", QT_TRANSLATE_NOOP("Kmm", "Eine eingebaute UART in den RS485-Modus des Kernels schalten."), nullptr},
    {"broadcast", QT_TRANSLATE_NOOP("Kmm", "Anfragen an Adresse 0 weitergeben (nie beantwortet)."), nullptr},
};

} // namespace

QList<QCommandLineOption> TServeCommand::Options()
{
    QList<QCommandLineOption> options;
    options.append({QStringLiteral("check"),
        tr("Die Einstellungen prüfen und anzeigen, ohne etwas zu öffnen (Exit 0 wenn sie stimmen, sonst 2).")});
    for (const ValueOption& option : kValueOptions)
        options.append({QString::fromLatin1(option.name), tr(option.help), tr(option.value)});
    for (const ValueOption& option : kFlagOptions)
        options.append({QString::fromLatin1(option.name), tr(option.help)});
    return options;
}

bool TServeCommand::Repeatable(const QString& option)
{
    return TServeConfig::Repeatable(option.toStdString());
}

int TServeCommand::Run(const KmmCall& call)
{
    using namespace KmmExit;
    const QCommandLineParser& parser = call.options;
    TServeConfig config;
    if (parser.isSet(QStringLiteral("config")))
        config.ReadFile(parser.value(QStringLiteral("config")).toStdString());
    for (const ValueOption& option : kValueOptions) {
        const QString name = QString::fromLatin1(option.name);
        if (name == QLatin1String("config"))
            continue;
        for (const QString& value : parser.values(name))
            config.ApplyOption(option.name, value.toStdString());
    }
    for (const ValueOption& option : kFlagOptions) {
        if (parser.isSet(QString::fromLatin1(option.name)))
            config.ApplyOption(option.name, "yes");
    }
    const ServeSettings& settings = config.Finish();
    const bool check = parser.isSet(QStringLiteral("check"));
    if (check)
        config.CheckFiles();
    if (!config.Faults().empty()) {
        for (const std::string& fault : config.Faults())
            Err(QString::fromStdString(fault));
        return kUsageError;
    }
    if (check) {
        Out(QString::fromStdString(TServeConfig::Describe(settings)));
        return kDone;
    }

    TServeServer server(settings);
    server.onNotice = [](const QString& line) { Err(line); };
    QString reason;
    std::optional<TStopSignals> stopSignals(std::in_place);
    if (!server.Start(reason))
        return Fail(kDeviceError, reason);
    QStringList fronts;
    for (const ServeEndpoint& endpoint : settings.EffectiveListen())
        fronts << QStringLiteral("%1:%2").arg(QString::fromStdString(endpoint.host)).arg(endpoint.port);
    Err(tr("Gateway bereit: Modbus TCP an %1, Bus an %2.")
            .arg(fronts.join(QStringLiteral(", ")),
                settings.rtuTcp ? QStringLiteral("%1:%2")
                                      .arg(QString::fromStdString(settings.rtuTcp->host))
                                      .arg(settings.rtuTcp->port)
                                : QString::fromStdString(settings.port)));
    QTimer stop;
    stop.setInterval(kStopPollMs);
    QObject::connect(&stop, &QTimer::timeout, [] {
        if (TStopSignals::Requested())
            QCoreApplication::exit(0);
    });
    stop.start();
    QCoreApplication::exec();
    stopSignals.reset();
    Err(tr("Gateway beendet: %1 Leseanfragen, %2 Zeilen im Protokoll.")
            .arg(server.Audit().Reads())
            .arg(server.Audit().Lines()));
    return kDone;
}
