#pragma once
#include <QCoreApplication>

class QCommandLineParser;
struct KmmCall;

// kmm read: every row the controller gave, as text columns, CSV or JSON.
class TReadCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static void AddOptions(QCommandLineParser& parser);
    static int Run(const KmmCall& call);
};
