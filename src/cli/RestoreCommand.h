#pragma once
#include <QCoreApplication>

class QCommandLineParser;
struct KmmCall;

// kmm restore FILE: shows the differences to a settings file and writes them (unless --dry-run).
class TRestoreCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static void AddOptions(QCommandLineParser& parser);
    static int Run(const KmmCall& call);
};
