#pragma once
#include <QCoreApplication>

struct KmmCall;

// kmm reset-fault: resets the controller's fault as the window's button does.
class TResetFaultCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static int Run(const KmmCall& call);
};
