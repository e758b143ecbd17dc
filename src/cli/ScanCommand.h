#pragma once
#include <QCoreApplication>

#include <QCommandLineOption>
#include <QList>
struct KmmCall;

// kmm scan: the addresses 2 to 99 that answer, one per line, with a progress bar on a terminal.
class TScanCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // Its own options, in the order of its help.
    static QList<QCommandLineOption> Options();
    static int Run(const KmmCall& call);
};
