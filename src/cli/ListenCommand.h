#pragma once
#include <QCoreApplication>

#include <QCommandLineOption>
#include <QList>
struct KmmCall;

// kmm listen: hears a bus that has a master of its own through a port opened for reading
// only, prints one line (or JSON object) per frame, optionally writes a pcap file, and ends
// after --seconds or on SIGINT/SIGTERM with a summary line on stderr.
class TListenCommand {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // Its own options, in the order of its help.
    static QList<QCommandLineOption> Options();
    // The exit code: 0 done (also when stopped by a signal), 1 port error, 2 usage or file error.
    static int Run(const KmmCall& call);
};
