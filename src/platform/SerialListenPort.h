#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QSerialPort;

// A serial port opened for reading only, to listen to a bus that has a master of its own.
// The port is never opened for writing, so not a byte can leave it: not on opening, while
// listening or on closing. Polled with a zero wait; needs no event loop.
class TSerialListenPort {
public:
    enum class Parity { None, Even, Odd };

    TSerialListenPort();
    ~TSerialListenPort();
    TSerialListenPort(const TSerialListenPort&) = delete;
    TSerialListenPort& operator=(const TSerialListenPort&) = delete;

    // `port` is an entry of the adapter list (USB serial number or path) or any port path.
    // False with a German reason (one line) when the port cannot be opened or set.
    bool Open(const QString& port, uint32_t baudRate, Parity parity, int stopBits, QString& reason);
    void Close();
    bool IsOpen() const;
    // The system's path of the open port.
    QString Location() const { return location; }
    // Appends what has arrived since the last call; false when the port has failed or gone.
    bool Poll(std::vector<uint8_t>& bytes);

    // The path an adapter list entry opens.
    static QString Resolve(const QString& port);

private:
    std::unique_ptr<QSerialPort> serial;
    QString location;
};

// The line formats a listener can be set to, in the order of the window's format box.
struct ListenLineFormat {
    const char* text;
    TSerialListenPort::Parity parity;
    int stopBits;
};
inline constexpr ListenLineFormat kListenLineFormats[] = {
    {"8N1", TSerialListenPort::Parity::None, 1},
    {"8N2", TSerialListenPort::Parity::None, 2},
    {"8E1", TSerialListenPort::Parity::Even, 1},
    {"8O1", TSerialListenPort::Parity::Odd, 1},
};
