#pragma once
#include <QCoreApplication>

struct KmmCall;

// kmm ports: the adapters the window offers, one per line with what opens it and what it is.
class TPortsCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static int Run(const KmmCall& call);
};
