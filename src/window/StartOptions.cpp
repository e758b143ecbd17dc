#include "StartOptions.h"

#include <QCommandLineParser>

#include "Language.h"
#include "Text.h"

namespace {
// Read before the application object exists, so through TrText, which serves without one.
QString Shown(const char* source)
{
    return QString::fromStdString(TrText("TStartOptions", source));
}
} // namespace

bool ParseStartOptions(const QStringList& arguments, TStartOptions& options, QString& error, QString& out)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KORVANTE Modbus-Master"));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, Shown(KMM_TEXT("TStartOptions", "Diese Hilfe.")));
    const QCommandLineOption version(QStringLiteral("version"), Shown(KMM_TEXT("TStartOptions", "Programmversion.")));
    const QCommandLineOption port(QStringLiteral("port"),
        Shown(KMM_TEXT("TStartOptions", "Serielle Schnittstelle zusätzlich in der Adapterliste (wiederholbar).")),
        Shown(KMM_TEXT("TStartOptions", "PFAD")));
    const QCommandLineOption host(QStringLiteral("host"),
        Shown(KMM_TEXT("TStartOptions", "Host auf der Seite \"Modbus TCP\".")), QStringLiteral("HOST"));
    const QCommandLineOption tcpPort(QStringLiteral("tcp-port"),
        Shown(KMM_TEXT("TStartOptions", "TCP-Port auf der Seite \"Modbus TCP\".")), QStringLiteral("PORT"));
    const QCommandLineOption language(QStringLiteral("lang"),
        Shown(KMM_TEXT("TStartOptions",
            "Sprache des Fensters: de (Deutsch) oder en (English); sonst KMM_LANG, dann die zuletzt gewählte.")),
        Shown(KMM_TEXT("TStartOptions", "SPRACHE")));
    parser.addOptions({help, version, port, host, tcpPort, language});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        error = unknown.isEmpty() ? Shown(KMM_TEXT("TStartOptions", "Aufruf fehlerhaft: %1")).arg(parser.errorText())
                                  : Shown(KMM_TEXT("TStartOptions", "Unbekannte Option: %1")).arg(unknown.first());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = Shown(KMM_TEXT("TStartOptions", "Unbekanntes Argument: %1")).arg(parser.positionalArguments().first());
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
            error = Shown(KMM_TEXT("TStartOptions", "--port braucht einen Pfad."));
            return false;
        }
        options.ports.append(path.trimmed());
    }
    if (parser.isSet(host)) {
        const QString text = parser.value(host).trimmed();
        if (text.isEmpty()) {
            error = Shown(KMM_TEXT("TStartOptions", "--host braucht einen Hostnamen oder eine IP-Adresse."));
            return false;
        }
        options.host = text;
    }
    if (parser.isSet(tcpPort)) {
        const QString text = parser.value(tcpPort).trimmed();
        bool ok = false;
        const uint value = text.toUInt(&ok, 10);
        if (!ok || value == 0 || value > 65535 || text.startsWith(QLatin1Char('+'))) {
            error = Shown(KMM_TEXT("TStartOptions", "--tcp-port muss eine Zahl von 1 bis 65535 sein, nicht \"%1\"."))
                        .arg(text);
            return false;
        }
        options.tcpPort = static_cast<uint16_t>(value);
    }
    if (parser.isSet(language)) {
        const QString text = parser.value(language);
        const auto chosen = LanguageFromCode(text);
        if (!chosen) {
            error = Shown(KMM_TEXT("TStartOptions", "--lang muss de oder en sein, nicht \"%1\".")).arg(text);
            return false;
        }
        options.language = LanguageCode(*chosen);
    }
    return true;
}

std::optional<QString> LanguageOption(const QStringList& arguments)
{
    std::optional<QString> code;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--lang") && i + 1 < arguments.size())
            code = arguments[++i];
        else if (argument.startsWith(QLatin1String("--lang=")))
            code = argument.mid(7);
    }
    return code;
}
