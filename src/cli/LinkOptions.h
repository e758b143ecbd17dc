#pragma once
#include <QCommandLineOption>
#include <QCoreApplication>
#include <QList>
#include <QString>

class QCommandLineParser;
class TSession;

// The options that say how kmm reaches the controller (--tcp, --rtu-tcp or --port with --baud and
// --parity, --unit, the pacing, its time-outs and pause), shared by every command that talks to one.
class TLinkOptions {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // Which of them a command offers.
    enum class Scope {
        None, // no link at all
        Line, // the link and its pacing, no controller address
        Listen, // the link only: nothing is sent, so there is nothing to pace
        Device, // the link, the controller's address and the pacing
    };

    // Those of `scope`, in the order of the help.
    static QList<QCommandLineOption> Options(Scope scope);
    // The scan's time-out of a silent address, offered by the scan only.
    static QCommandLineOption ScanTimeout();

    // Each gives kDone when it worked, otherwise the exit code after its message on stderr.
    // Sets the pacing and opens the link; `scanTimeout` reads --scan-timeout-ms too.
    static int Open(const QCommandLineParser& parser, TSession& session, bool scanTimeout);
    // Checks --unit, opens the link and connects the controller at that address.
    static int Connect(const QCommandLineParser& parser, TSession& session);
    // Refuses a controller in its bootloader, which has no settings.
    static int CheckFirmware(TSession& session);
};
