#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <cstdio>
#include <exception>
#include <memory>

#include "ChoiceKeys.h"
#include "Language.h"
#include "StartOptions.h"
#include "Unit1.h"

namespace {
// The language for the command line's help and messages, before the window's own choice is made.
void InstallStartLanguage(const QStringList& arguments)
{
    const QSettings choices{QLatin1String(ChoiceKeys::kOrganization), QLatin1String(ChoiceKeys::kApplication)};
    InstallLanguage(ChooseLanguage(LanguageOption(arguments), qEnvironmentVariable("KMM_LANG"),
        choices.value(QLatin1String(ChoiceKeys::kLanguage)).toString())
                        .language);
}
} // namespace

// Reads the command line, then starts the application, shows the one window and runs the
// message loop until it closes. A bad option ends the program with one line on stderr before
// any window opens (on Windows, where a GUI program has no console, in a message box); an
// error that escapes later is shown in an error box (empty when it carries no message).
int main(int argc, char* argv[])
{
    TStartOptions options;
    QString error;
    QString out;
#ifdef Q_OS_WIN
    // The wide command line, so that a path outside the ANSI code page arrives intact.
    auto application = std::make_unique<QApplication>(argc, argv);
    InstallStartLanguage(QCoreApplication::arguments());
    const bool parsed = ParseStartOptions(QCoreApplication::arguments(), options, error, out);
    if (!parsed || options.exitNow) {
        if (parsed)
            QMessageBox::information(nullptr, QStringLiteral("KORVANTE Modbus-Master"), out);
        else
            QMessageBox::critical(nullptr, QStringLiteral("KORVANTE Modbus-Master"), error);
        return parsed ? 0 : 2;
    }
#else
    // Before the application object: without a display it could not even be created.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    InstallStartLanguage(arguments);
    if (!ParseStartOptions(arguments, options, error, out)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (options.exitNow) {
        std::fputs(qPrintable(out), stdout);
        return 0;
    }
    auto application = std::make_unique<QApplication>(argc, argv);
#endif
    try {
        auto choices = std::make_shared<QSettings>(
            QLatin1String(ChoiceKeys::kOrganization), QLatin1String(ChoiceKeys::kApplication));
        // Before the window, so that it is built in the chosen language.
        InstallLanguage(ChooseLanguage(options.language, qEnvironmentVariable("KMM_LANG"),
            choices->value(QLatin1String(ChoiceKeys::kLanguage)).toString())
                            .language);
        TForm1 form;
        form.RememberChoicesIn(choices);
        form.ApplyStartOptions(options); // the command line goes before what was remembered
        form.show();
        return application->exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QString(), QString::fromStdString(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QString(), QString());
    }
    return 0;
}
