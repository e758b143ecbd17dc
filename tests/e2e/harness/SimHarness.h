#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <vector>

#include "RunTicks.h"

// Starts socat with a pseudo-terminal pair at the paths `endA` and `endB` and waits up to 5 s for
// both to appear; false with `error` set (and socat stopped) when it did not.
bool StartPtyPair(QProcess& socat, const QString& endA, const QString& endB, QString& error);

// One request as it reached the simulator, from its traffic log.
struct SimRequest {
    uint8_t slave = 0;
    uint8_t function = 0;
    uint16_t start = 0; // byte address
    uint16_t quantity = 0; // registers
    std::vector<uint8_t> data; // the values of a write (function 16)
};

// Runs the controller simulator as a child process for end-to-end tests: over TCP on a free
// loopback port, or over RTU on one end of a socat pseudo-terminal pair whose other end the
// program under test opens by its path. RTU frames over TCP come either from the simulator
// itself (RtuOverTcp) or through a stand-in for a serial device server (DeviceServer: socat
// passes a TCP connection's bytes to and from the RTU line's pseudo-terminal). The destructor
// stops all processes (SIGTERM, wait).
class TSimHarness {
public:
    enum class Link { Tcp, Rtu, RtuOverTcp, DeviceServer };

    TSimHarness();
    ~TSimHarness();
    TSimHarness(const TSimHarness&) = delete;
    TSimHarness& operator=(const TSimHarness&) = delete;

    // Starts the simulator on `link` with the extra `options` (e.g. {"--slave", "3"}) and waits
    // up to 5 s for its "listening on ..." line. False with `error` set when anything failed;
    // a simulator still running from an earlier Start is stopped first. Unless `options` name
    // a --log file, the traffic goes to TrafficLogPath(), which Requests() reads.
    bool Start(Link link, const QStringList& options, QString& error);

    // Stops the simulator and socat; the simulator's exit code, or -1 when it did not exit
    // on its own within 5 s of SIGTERM (or was not running).
    int Stop();

    // RTU only: takes the pseudo-terminal pair away for `goneMs` and makes a new one at the same
    // paths, as when an adapter is unplugged and plugged in again (start the simulator with
    // --reopen so that it waits for its end). False with `error` when socat did not come back.
    bool ReplugLine(int goneMs, QString& error);
    // The two halves of ReplugLine, for a test that acts while the line is gone: the pair goes
    // away, and comes back at the same paths.
    bool PullLine(QString& error);
    bool PlugLine(QString& error);

    // The loopback port the simulator or the device server listens on (every link but Rtu).
    uint16_t Port() const { return port; }
    // kmm's options that reach the simulator over its link (`baud` for an RTU line).
    QStringList KmmLink(const QString& baud = QStringLiteral("9600")) const;
    // The pseudo-terminal path the master opens (RTU only).
    QString MasterDevice() const { return masterDevice; }
    // A path inside this harness's temporary folder, for --log, --image-out and images.
    QString FilePath(const QString& name) const;

    QString TrafficLogPath() const { return trafficLog; }
    // The requests the simulator received so far, in order (also those it left unanswered).
    std::vector<SimRequest> Requests() const;

    // Everything the simulator wrote to stdout and stderr so far.
    QString Output();
    // Waits up to `timeoutMs` until the output from position `from` on contains `text`
    // (pass Output().size() taken earlier to wait for a new occurrence); whether it came.
    bool WaitForOutput(const QString& text, int timeoutMs = 5000, qsizetype from = 0);

    static constexpr const char* kSimulatorPath = KMM_CONTROLLER_SIM;

private:
    bool StartSocat(QString& error);
    bool StartDeviceServer(QString& error);
    void Collect();

    QTemporaryDir dir;
    QProcess sim;
    QProcess socat;
    QProcess deviceServer;
    QString output;
    uint16_t port = 0;
    QString masterDevice;
    QString trafficLog;
    Link link = Link::Tcp;
};
