#pragma once
#include <QCoreApplication>

class QCommandLineParser;
struct KmmCall;

// kmm update FILE: loads a firmware image, with progress (a bar or JSON lines) and optional retries.
class TUpdateCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static void AddOptions(QCommandLineParser& parser);
    static int Run(const KmmCall& call);
};
