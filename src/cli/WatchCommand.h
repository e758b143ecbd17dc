#pragma once
#include <QCoreApplication>

#include <QCommandLineOption>
#include <QList>
struct KmmCall;

// kmm watch [KEY...]: checks the options and runs TWatch against the connected controller.
class TWatchCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // Its own options, in the order of its help.
    static QList<QCommandLineOption> Options();
    static int Run(const KmmCall& call);
};
