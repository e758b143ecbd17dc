#pragma once
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "FtdiDriver.h"

class QSerialPort;

// The adapter's driver on Qt SerialPort. FTDI adapters are listed by their USB serial
// number where it is unique and fits the node's serial field, every other port by its
// device path (/dev/ttyUSB0) or, where that does not fit, its name (COM3, ttyXYZ). The
// listed text is what OpenEx takes; it also takes any other port name or path (a pty).
// One reading model on every platform: the Qt event loop reads the port (the window's timer and
// kmm's loop run it between ticks), the calls here only take what it has read. A zero-time
// waitForReadyRead beside the event loop breaks QSerialPort's overlapped I/O on Windows.
class TQtSerialDriver : public IFtdiDriver {
public:
    // What the listing needs to know of one serial port of the system.
    struct PortEntry {
        QString portName;
        bool usb = false; // has a USB vendor identifier
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        QString serialNumber;
        QString description;
        QString location; // the device path (/dev/ttyUSB0) or, on Windows, \\.\COM3
        QString manufacturer;
    };

    // One line of the adapter list: the text that opens the port, the port it opens, and
    // what the port is (description, manufacturer, vendor:product id, serial number).
    struct ListedPort {
        QString text;
        QString location;
        QString details;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
    };

    // Why the last OpenEx failed, as far as the system tells.
    enum class OpenFailure { None, Permission, Busy, Missing, Other };

    static constexpr uint16_t kFtdiVendorId = 0x0403;
    // Status codes numbered as in the vendor's driver library.
    static constexpr Status kInvalidHandle = 1;
    static constexpr Status kDeviceNotFound = 2;
    static constexpr Status kDeviceNotOpened = 3;
    static constexpr Status kIoError = 4;
    static constexpr Status kInvalidParameter = 6;

    TQtSerialDriver();
    ~TQtSerialDriver() override;
    TQtSerialDriver(const TQtSerialDriver&) = delete;
    TQtSerialDriver& operator=(const TQtSerialDriver&) = delete;

    Status CreateDeviceInfoList(uint32_t& count) override;
    Status GetDeviceInfoList(uint8_t* nodes, uint32_t& count) override;
    Status OpenEx(const char* serial, uint32_t flags, Handle& handle) override;
    Status Close(Handle handle) override;
    Status Purge(Handle handle, uint32_t mask) override;
    Status SetBaudRate(Handle handle, uint32_t baudRate) override;
    Status SetDataCharacteristics(Handle handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity) override;
    Status SetFlowControl(Handle handle, uint16_t flowControl, uint8_t xon, uint8_t xoff) override;
    Status GetQueueStatus(Handle handle, uint32_t& count) override;
    Status Read(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& read) override;
    Status Write(Handle handle, const uint8_t* buffer, uint32_t n, uint32_t& written) override;

    // The adapter list of ports, in listing order: FTDI adapters by serial number, then the rest by path.
    static std::vector<ListedPort> Listing(const std::vector<PortEntry>& ports);
    // The port a text of the list opens; any other text is taken as a port name or path.
    static QString Resolve(const std::vector<PortEntry>& ports, const QString& text);

    // Sees every byte written and received on the open ports, including those a purge drops
    // (outgoing = written by us); empty: nobody.
    std::function<void(const uint8_t* data, size_t n, bool outgoing)> tap;

    OpenFailure LastOpenFailure() const { return lastFailure; }
    // Called from the event loop, after the port's own signal has returned, when bytes arrive on
    // an open port (empty: nobody).
    std::function<void()> onArrival;
    QString LastOpenLocation() const { return lastLocation; }
    // The file descriptor of the first open port, for calls Qt does not offer (the kernel's RS485
    // mode, for a program that opens one port); -1 for none, or not on a system with descriptors.
    int NativeDescriptor() const;

protected:
    // The serial ports of the system; replaced in tests, which have no USB adapter to list.
    virtual std::vector<PortEntry> AvailablePorts() const;

private:
    // The open port behind handle, unless it is unknown or no longer usable.
    Status Usable(Handle handle, QSerialPort*& port) const;
    static bool Broken(const QSerialPort& port);

    std::vector<ListedPort> listed; // snapshot of the last CreateDeviceInfoList
    OpenFailure lastFailure = OpenFailure::None;
    QString lastLocation;
    std::map<Handle, std::unique_ptr<QSerialPort>> ports;
    Handle nextHandle = 1;
};
