#pragma once
#include <QCoreApplication>

class QCommandLineParser;
struct KmmCall;

// kmm scan: the addresses 2 to 99 that answer, one per line, with a progress bar on a terminal.
class TScanCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static void AddOptions(QCommandLineParser& parser);
    static int Run(const KmmCall& call);
};
