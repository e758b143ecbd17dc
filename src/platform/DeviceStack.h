#pragma once
#include <functional>
#include <memory>
#include <string>

class IFtdiDriver;
class ITcpClient;
class TFtdi;
class TForeignMasterWatch;
class TLog;
class TQtSerialDriver;
class TQtTcpClient;

// What the window and kmm stand on to reach a controller, built in this one place: the serial
// driver on Qt SerialPort and the TCP client on QTcpSocket (or ones handed in), the adapter over
// the driver, and the foreign-master tap on the own serial driver.
class TDeviceStack {
public:
    // A null driver or client means the real one, owned here; handed-in ones must outlive the stack.
    explicit TDeviceStack(TLog& log, IFtdiDriver* driver = nullptr, ITcpClient* client = nullptr);
    ~TDeviceStack();
    TDeviceStack(const TDeviceStack&) = delete;
    TDeviceStack& operator=(const TDeviceStack&) = delete;

    IFtdiDriver& Driver() { return *driver; }
    // The own driver; null where one was handed in (it cannot tell why a port did not open, nor be tapped).
    TQtSerialDriver* SerialDriver() { return serialDriver; }
    ITcpClient& Client() { return *client; }
    // The own TCP client; null where one was handed in.
    TQtTcpClient* TcpClient() { return tcpClient; }
    TFtdi& Adapter() { return *adapter; }

    // Watches the own serial line for a second master from now on, `warn` saying so once per
    // connection (see ForeignMasterWatched); nothing where the driver was handed in.
    void WatchForeignMaster(std::function<void(const std::string& line)> warn);
    // A new connection: warn again.
    void ForeignMasterWatched();

private:
    std::unique_ptr<IFtdiDriver> ownDriver;
    std::unique_ptr<ITcpClient> ownClient;
    IFtdiDriver* driver;
    TQtSerialDriver* serialDriver = nullptr;
    ITcpClient* client;
    TQtTcpClient* tcpClient = nullptr;
    std::unique_ptr<TFtdi> adapter;
    std::unique_ptr<TForeignMasterWatch> foreignWatch;
};
