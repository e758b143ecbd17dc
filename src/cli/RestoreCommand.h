#pragma once
#include <QCoreApplication>

#include <QCommandLineOption>
#include <QList>
struct KmmCall;

// kmm restore FILE: shows the differences to a settings file and writes them (unless --dry-run).
class TRestoreCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // Its own options, in the order of its help.
    static QList<QCommandLineOption> Options();
    static int Run(const KmmCall& call);
};
