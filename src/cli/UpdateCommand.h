#pragma once
#include <QCoreApplication>

#include <QCommandLineOption>
#include <QList>
struct KmmCall;

// kmm update FILE: loads a firmware image, with progress (a bar or JSON lines) and optional retries.
class TUpdateCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // Its own options, in the order of its help.
    static QList<QCommandLineOption> Options();
    static int Run(const KmmCall& call);
};
