#pragma once
#include <QCoreApplication>

class QCommandLineParser;
struct KmmCall;

// kmm watch [KEY...]: checks the options and runs TWatch against the connected controller.
class TWatchCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static void AddOptions(QCommandLineParser& parser);
    static int Run(const KmmCall& call);
};
