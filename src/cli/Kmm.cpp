#include "Kmm.h"

#include <QCommandLineParser>
#include <optional>

#include "CommandTable.h"
#include "Console.h"
#include "Language.h"
#include "Session.h"

#ifndef KMM_VERSION
// Stands in when the build defines no version. It has to be a string literal, because
// QStringLiteral is applied to it.
#define KMM_VERSION "unbekannt"
#endif

using namespace KmmExit;

namespace {

// What the parser will make of the arguments, looked at before it runs: options end at "--", and the
// value of an option that takes one is never an option or the command itself.
struct TArgumentScan {
    QString command; // the first argument that is neither an option nor the value of one
    QStringList options; // the options before "--", as written
    std::optional<QString> language; // from --lang CODE or --lang=CODE, the last one
};

TArgumentScan ScanArguments(const QStringList& arguments)
{
    static const QStringList withValue = KmmOptionsWithValue();
    const QString lang = QStringLiteral("--lang");
    TArgumentScan scan;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            break;
        if (!a.startsWith(QLatin1Char('-'))) {
            if (scan.command.isEmpty())
                scan.command = a;
            continue;
        }
        scan.options.append(a);
        if (a == lang)
            scan.language = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        else if (a.startsWith(lang + QLatin1Char('=')))
            scan.language = a.mid(lang.size() + 1);
        if (withValue.contains(a))
            ++i;
    }
    return scan;
}

} // namespace

QString TKmm::GeneralHelp()
{
    QString text = tr("Aufruf: kmm [--tcp HOST[:PORT] | --rtu-tcp HOST:PORT | --port SCHNITTSTELLE] [--unit N] BEFEHL "
                      "...\n\nBefehle:\n");
    // The longest name, "reset-fault", has 11 characters, so padding to 14 keeps the descriptions
    // in one column. A name of 14 or more would run into its description.
    for (const KmmCommand& info : KmmCommands())
        text += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(info.name).leftJustified(14), tr(info.description));
    text += tr("\n\"kmm BEFEHL --help\" zeigt die Optionen eines Befehls.\n"
               "Ende: 0 erledigt, 1 Verbindungs- oder Gerätefehler, 2 Aufruf- oder Dateifehler, "
               "3 Rücklesen weicht ab, 4 geschrieben, aber nicht in die Aufzeichnung (--record).\n");
    text += tr("Sprache: --lang en oder KMM_LANG=en für Englisch (Vorgabe Deutsch).\n");
    return text;
}

int TKmm::Run(const QStringList& arguments)
{
    const TArgumentScan scan = ScanArguments(arguments);
    // Never from the system's locale: German unless --lang or KMM_LANG asks for English.
    const TLanguageChoice language = ChooseLanguage(scan.language, qEnvironmentVariable("KMM_LANG"), QString());
    if (!language.error.isEmpty())
        return Fail(kUsageError, language.error + QLatin1Char('.'));
    if (!InstallLanguage(language.language))
        Err(tr("Die englischen Texte fehlen, die Ausgabe bleibt deutsch."));
    const QString& command = scan.command;
    if (command.isEmpty()) {
        if (scan.options.contains(QStringLiteral("--version")) || scan.options.contains(QStringLiteral("-v"))) {
            Out(QStringLiteral("kmm %1\n").arg(QStringLiteral(KMM_VERSION)));
            return kDone;
        }
        if (scan.options.contains(QStringLiteral("--help")) || scan.options.contains(QStringLiteral("-h"))) {
            Out(GeneralHelp());
            return kDone;
        }
        return Fail(kUsageError, tr("Kein Befehl angegeben (\"kmm --help\" zeigt die Befehle)."));
    }
    const KmmCommand* info = FindKmmCommand(command);
    if (info == nullptr)
        return Fail(kUsageError, tr("Unbekannter Befehl \"%1\" (\"kmm --help\" zeigt die Befehle).").arg(command));
    // Looked for before the parser runs, so that its errors come as a result object too.
    if (info->json && scan.options.contains(QStringLiteral("--json"))
        && !scan.options.contains(QStringLiteral("--help")) && !scan.options.contains(QStringLiteral("-h")))
        KmmJson::Start(command);
    const int code = RunCommand(*info, command, arguments);
    KmmJson::Finish(code);
    return code;
}

int TKmm::RunCommand(const KmmCommand& command, const QString& name, const QStringList& arguments)
{
    const KmmCommand* info = &command;

    QCommandLineParser options;
    options.setApplicationDescription(tr(info->description));
    options.addHelpOption();
    options.addVersionOption();
    options.addOptions(KmmCommandOptions(*info));
    options.addPositionalArgument(name, tr(info->description));
    if (info->arguments != nullptr)
        options.addPositionalArgument(tr(info->arguments), QString(), tr(info->arguments));

    if (!options.parse(QStringList{QStringLiteral("kmm")} + arguments))
        return Fail(kUsageError, options.errorText());
    // Qt keeps the last of a repeated option; refused, so that no value given is silently dropped.
    for (const QString& option : options.optionNames()) {
        if (options.values(option).size() > 1 && (info->repeatable == nullptr || !info->repeatable(option)))
            return Fail(kUsageError,
                tr("Die Option \"%1%2\" ist mehrfach angegeben; sie darf nur einmal stehen.")
                    .arg(option.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), option));
    }
    if (options.isSet(QStringLiteral("help"))) {
        QString help = options.helpText();
        if (!QCoreApplication::arguments().isEmpty())
            help.replace(QCoreApplication::arguments().constFirst(), QStringLiteral("kmm"));
        // Qt writes these parts of the help in English; each is given in the chosen language.
        Out(help.replace(QLatin1String("Usage:"), tr("Aufruf:"))
                .replace(QLatin1String("Options:"), tr("Optionen:"))
                .replace(QLatin1String("Arguments:"), tr("Argumente:"))
                .replace(QLatin1String("[options]"), tr("[Optionen]"))
                .replace(QLatin1String("Displays help on commandline options."), tr("Zeigt diese Hilfe."))
                .replace(QLatin1String("Displays help including Qt specific options."),
                    tr("Zeigt diese Hilfe mit den Optionen von Qt."))
                .replace(QLatin1String("Displays version information."), tr("Zeigt die Version.")));
        return kDone;
    }
    if (options.isSet(QStringLiteral("version"))) {
        Out(QStringLiteral("kmm %1\n").arg(QStringLiteral(KMM_VERSION)));
        return kDone;
    }
    const qsizetype given = options.positionalArguments().size() - 1;
    if (given < info->leastArguments || (info->mostArguments != KmmCommand::kAnyCount && given > info->mostArguments))
        return Fail(kUsageError, tr("Falsche Anzahl Argumente für \"%1\" (\"kmm %1 --help\").").arg(name));

    if (!info->session)
        return info->run({options, nullptr});
    TSession session;
    return info->run({options, &session});
}
