#pragma once
#include <QCoreApplication>

#include <QCommandLineOption>
#include <QList>
struct KmmCall;

// kmm read: every row the controller gave, as text columns, CSV or JSON.
class TReadCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // Its own options, in the order of its help.
    static QList<QCommandLineOption> Options();
    static int Run(const KmmCall& call);
};
