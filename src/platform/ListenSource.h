#pragma once
#include <QString>
#include <cstdint>
#include <vector>

// Where a listener's bytes come from: a serial port opened for reading only, or a TCP
// connection to a serial device server that passes its line's bytes. Neither ever sends a byte.
class IListenSource {
public:
    virtual ~IListenSource() = default;
    // The system's name of what is listened to: the port's path, or host:port.
    virtual QString Location() const = 0;
    // Appends what has arrived since the last call; false when the source has failed or gone.
    virtual bool Poll(std::vector<uint8_t>& bytes) = 0;
    virtual void Close() = 0;
};
