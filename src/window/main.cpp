#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "StartOptions.h"
#include "Unit1.h"

// Reads the command line, then starts the application, shows the one window and runs the
// message loop until it closes. A bad option ends the program with one line on stderr before
// any window opens; an error that escapes later is shown in an error box (empty when it
// carries no message).
int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    TStartOptions options;
    QString error;
    QString out;
    if (!ParseStartOptions(arguments, options, error, out)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (options.exitNow) {
        std::fputs(qPrintable(out), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    try {
        TForm1 form;
        form.ApplyStartOptions(options);
        form.show();
        return application.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QString(), QString::fromStdString(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QString(), QString());
    }
    return 0;
}
