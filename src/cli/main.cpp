#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "Kmm.h"

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    // kmm writes UTF-8 on every platform; a Windows console shows it as such only when told.
    SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kmm"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KMM_VERSION));
    TKmm kmm;
    return kmm.Run(QCoreApplication::arguments().mid(1));
}
