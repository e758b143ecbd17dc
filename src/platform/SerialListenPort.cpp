/*
 * Listens on a serial port that is opened for reading and hands what arrives to a caller that
 * polls. Open resolves the given entry to a system path, opens the port and then sets the line
 * format; Qt's event loop fills the port's buffer, and Poll empties it without waiting. The
 * QSerialPort object lasts from a successful Open to the next Close, while the resolved path stays
 * readable after either, so a message can still name the port.
 */
#include "SerialListenPort.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>

#include "QtSerialDriver.h"

namespace {

constexpr qint64 kReadBufferBytes = qint64{64} * 1024; // a second of a 115200 baud line, four times over

} // namespace

TSerialListenPort::TSerialListenPort() = default;

TSerialListenPort::~TSerialListenPort()
{
    Close();
}

QString TSerialListenPort::Resolve(const QString& port)
{
    // The list is built afresh on each call, so an adapter plugged in since the last Open is taken
    // into account.
    std::vector<TQtSerialDriver::PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back({info.portName(), info.hasVendorIdentifier(), info.vendorIdentifier(), info.productIdentifier(),
            info.serialNumber(), info.description(), info.systemLocation(), info.manufacturer()});
    }
    return TQtSerialDriver::Resolve(ports, port);
}

bool TSerialListenPort::Open(const QString& port, uint32_t baudRate, Parity parity, int stopBits, QString& reason)
{
    // A port still open from an earlier call is given up first, even if the new one then fails to
    // open.
    Close();
    location = Resolve(port);
    serial = std::make_unique<QSerialPort>();
    serial->setPortName(location);
    serial->setReadBufferSize(kReadBufferBytes);
    if (!serial->open(QIODevice::ReadOnly)) {
        // The error code and its text live in the QSerialPort, so the reason is put together
        // before the reset below.
        switch (serial->error()) {
        case QSerialPort::DeviceNotFoundError:
            reason = QCoreApplication::translate("TSerialListenPort", "Schnittstelle %1 nicht gefunden.").arg(port);
            break;
        case QSerialPort::PermissionError:
            reason = QCoreApplication::translate(
                "TSerialListenPort", "Keine Berechtigung für %1 oder von einem anderen Programm belegt.")
                         .arg(location);
            break;
        default:
            reason = QCoreApplication::translate("TSerialListenPort", "%1 lässt sich nicht öffnen: %2")
                         .arg(location, serial->errorString());
        }
        serial.reset();
        return false;
    }
    const QSerialPort::Parity qtParity = parity == Parity::Even ? QSerialPort::EvenParity
        : parity == Parity::Odd                                 ? QSerialPort::OddParity
                                                                : QSerialPort::NoParity;
    // The chain stops at the first setting refused. The range check has to come before the cast: a
    // rate of 3000000000 does not fit a qint32 and would turn negative. A stop bit count other
    // than 2 is taken as one.
    const bool set = baudRate > 0 && baudRate <= static_cast<uint32_t>(INT32_MAX)
        && serial->setBaudRate(static_cast<qint32>(baudRate)) && serial->setDataBits(QSerialPort::Data8)
        && serial->setParity(qtParity)
        && serial->setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
        && serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        reason
            = QCoreApplication::translate("TSerialListenPort", "%1 nimmt Baudrate oder Format nicht an.").arg(location);
        Close();
        return false;
    }
    return true;
}

void TSerialListenPort::Close()
{
    if (serial)
        serial->close();
    serial.reset();
}

bool TSerialListenPort::IsOpen() const
{
    return serial && serial->isOpen();
}

bool TSerialListenPort::Poll(std::vector<uint8_t>& bytes)
{
    if (!IsOpen())
        return false;
    // QSerialPort keeps its last error until it is cleared, so after such a failure later calls
    // give false as well, and bytes still buffered are not handed over.
    switch (serial->error()) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::DeviceNotFoundError:
        return false;
    default:
        break;
    }
    const qint64 available = serial->bytesAvailable();
    if (available <= 0)
        return true;
    // Reads straight into the tail of the caller's vector and then trims it to what came. With 10
    // bytes present, 6 available and 4 read, the size goes 10, 16, 14; a failed read (-1) counts
    // as 0 and restores 10.
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(available));
    const qint64 got = serial->read(reinterpret_cast<char*>(bytes.data() + at), available);
    bytes.resize(at + static_cast<size_t>(std::max<qint64>(got, 0)));
    return got >= 0;
}
