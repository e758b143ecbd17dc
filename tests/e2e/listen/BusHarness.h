#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

// A simulated RS485 bus (rs485-bus) with ports named in a temporary folder and the controller
// simulator on the port "sim". The destructor stops both.
class TBusHarness {
public:
    TBusHarness() = default;
    ~TBusHarness();
    TBusHarness(const TBusHarness&) = delete;
    TBusHarness& operator=(const TBusHarness&) = delete;

    // Starts the bus with the port "sim" and `ports`, then the simulator with `simOptions`
    // (e.g. {"--slave", "3"}) at 9600 baud; false with `error` when anything failed. With
    // `deviceServer` the bus is also served on a loopback TCP port, as a serial device server
    // in transparent mode serves its line (TcpEndpoint()).
    bool Start(const QStringList& ports, const QStringList& simOptions, QString& error, bool deviceServer = false);
    QString Path(const QString& port) const { return dir.filePath(port); }
    // "127.0.0.1:PORT" of the bus's device server.
    QString TcpEndpoint() const { return tcpEndpoint; }
    // Stops the simulator and the bus; the bytes each port put onto the bus, all TCP clients
    // together as "tcp".
    std::map<QString, unsigned long long> Stop();

private:
    QTemporaryDir dir;
    QProcess bus;
    QProcess sim;
    QString tcpEndpoint;
};

// Starts kmm with `arguments` and waits for `line` on its stderr, which goes to `seen`; false when
// it did not come within 20 s.
bool StartKmmUntil(QProcess& kmm, const QStringList& arguments, const QString& line, QString& seen);
