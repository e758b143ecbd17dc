#pragma once
#include <QCoreApplication>

struct KmmCall;

// kmm set KEY=VALUE...: checks every assignment before anything is sent, then writes and reads back.
class TSetCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static int Run(const KmmCall& call);
};
