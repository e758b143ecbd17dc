#include <QCoreApplication>

#include "Kmm.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kmm"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KMM_VERSION));
    TKmm kmm;
    return kmm.Run(QCoreApplication::arguments().mid(1));
}
