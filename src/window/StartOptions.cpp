#include "StartOptions.h"

#include <QCommandLineParser>

#include "Language.h"

bool ParseStartOptions(const QStringList& arguments, TStartOptions& options, QString& error, QString& out)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KORVANTE Modbus-Master"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Diese Hilfe."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Programmversion."));
    const QCommandLineOption port(QStringLiteral("port"),
        QStringLiteral("Serielle Schnittstelle zusätzlich in der Adapterliste (wiederholbar)."),
        QStringLiteral("PFAD"));
    const QCommandLineOption host(
        QStringLiteral("host"), QStringLiteral("Host auf der Seite \"Modbus TCP\"."), QStringLiteral("HOST"));
    const QCommandLineOption tcpPort(
        QStringLiteral("tcp-port"), QStringLiteral("TCP-Port auf der Seite \"Modbus TCP\"."), QStringLiteral("PORT"));
    const QCommandLineOption language(QStringLiteral("lang"),
        QStringLiteral("Sprache des Fensters: de (Deutsch) oder en (English); sonst KMM_LANG, dann die zuletzt "
                       "gewählte."),
        QStringLiteral("SPRACHE"));
    parser.addOptions({help, version, port, host, tcpPort, language});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        error = unknown.isEmpty() ? QStringLiteral("Aufruf fehlerhaft: %1").arg(parser.errorText())
                                  : QStringLiteral("Unbekannte Option: %1").arg(unknown.first());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unbekanntes Argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    if (parser.isSet(help)) {
        out = parser.helpText();
        options.exitNow = true;
        return true;
    }
    if (parser.isSet(version)) {
        out = QStringLiteral("KORVANTE Modbus-Master " KMM_VERSION "\n");
        options.exitNow = true;
        return true;
    }
    for (const QString& path : parser.values(port)) {
        if (path.trimmed().isEmpty()) {
            error = QStringLiteral("--port braucht einen Pfad.");
            return false;
        }
        options.ports.append(path.trimmed());
    }
    if (parser.isSet(host)) {
        const QString text = parser.value(host).trimmed();
        if (text.isEmpty()) {
            error = QStringLiteral("--host braucht einen Hostnamen oder eine IP-Adresse.");
            return false;
        }
        options.host = text;
    }
    if (parser.isSet(tcpPort)) {
        const QString text = parser.value(tcpPort).trimmed();
        bool ok = false;
        const uint value = text.toUInt(&ok, 10);
        if (!ok || value == 0 || value > 65535 || text.startsWith(QLatin1Char('+'))) {
            error = QStringLiteral("--tcp-port muss eine Zahl von 1 bis 65535 sein, nicht \"%1\".").arg(text);
            return false;
        }
        options.tcpPort = static_cast<uint16_t>(value);
    }
    if (parser.isSet(language)) {
        const QString text = parser.value(language);
        const auto chosen = LanguageFromCode(text);
        if (!chosen) {
            error = QStringLiteral("--lang muss de oder en sein, nicht \"%1\".").arg(text);
            return false;
        }
        options.language = LanguageCode(*chosen);
    }
    return true;
}
