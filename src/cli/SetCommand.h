#pragma once
#include <QCoreApplication>

class QCommandLineParser;
struct KmmCall;

// kmm set KEY=VALUE...: checks every assignment before anything is sent, then writes and reads back.
class TSetCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static void AddOptions(QCommandLineParser& parser);
    static int Run(const KmmCall& call);
};
