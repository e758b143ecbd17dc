#pragma once
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "LineSettings.h"
#include "ListenSource.h"

class QSerialPort;

// A serial port opened for reading only, to listen to a bus that has a master of its own.
// The port is never opened for writing, so not a byte can leave it: not on opening, while
// listening or on closing. The Qt event loop reads the port; Poll takes what it has read.
class TSerialListenPort : public IListenSource {
public:
    enum class Parity { None, Even, Odd };

    TSerialListenPort();
    ~TSerialListenPort() override;
    TSerialListenPort(const TSerialListenPort&) = delete;
    TSerialListenPort& operator=(const TSerialListenPort&) = delete;

    // `port` is an entry of the adapter list (USB serial number or path) or any port path.
    // False with a German reason (one line) when the port cannot be opened or set.
    bool Open(const QString& port, uint32_t baudRate, Parity parity, int stopBits, QString& reason);
    void Close() override;
    bool IsOpen() const;
    // The system's path of the open port.
    QString Location() const override { return location; }
    // Appends what has arrived since the last call; false when the port has failed or gone.
    bool Poll(std::vector<uint8_t>& bytes) override;

    // The path an adapter list entry opens.
    static QString Resolve(const QString& port);

private:
    std::unique_ptr<QSerialPort> serial;
    QString location;
};

// The line formats a listener can be set to: the link's formats, in their order, as the port takes them.
struct ListenLineFormat {
    const char* text;
    TSerialListenPort::Parity parity;
    int stopBits;
};
inline constexpr auto kListenLineFormats = [] {
    using Parity = TSerialListenPort::Parity;
    std::array<ListenLineFormat, std::size(kLineFormats)> formats{};
    for (size_t i = 0; i < formats.size(); ++i) {
        const LineFormat& f = kLineFormats[i];
        // Driver codes: parity 1 odd, 2 even; stop bits 2 for two.
        formats[i] = {f.name,
            f.parity == 2       ? Parity::Even
                : f.parity == 1 ? Parity::Odd
                                : Parity::None,
            f.stopBits == 2 ? 2 : 1};
    }
    return formats;
}();
