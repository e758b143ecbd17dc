#pragma once
#include <QCommandLineOption>
#include <QCoreApplication>
#include <QList>

struct KmmCall;

// kmm serve: the site's gateway. It is the one master of its bus (a serial port or a serial device
// server) and shares it among Modbus TCP clients by their roles and priorities, until SIGINT or
// SIGTERM; --check validates the settings and opens nothing.
class TServeCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static QList<QCommandLineOption> Options();
    // --listen, --rtu-listen and --client: each adds one.
    static bool Repeatable(const QString& option);
    // 0 after a stop by signal (or a sound --check), 1 when the bus or a front cannot be opened,
    // 2 for settings at fault.
    static int Run(const KmmCall& call);
};
