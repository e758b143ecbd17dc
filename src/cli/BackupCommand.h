#pragma once
#include <QCoreApplication>

struct KmmCall;

// kmm backup FILE: the controller's settings into a settings file.
class TBackupCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static int Run(const KmmCall& call);
};
