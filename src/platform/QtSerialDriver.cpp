#include "QtSerialDriver.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {
// Layout of one device information node as the adapter's driver library fills it.
constexpr size_t kNodeIdOffset = 8; // vendor id << 16 | product id, little-endian
// An RTU answer is at most 256 bytes; the port holds a few of them and leaves the rest to
// the system, so a line that streams bytes cannot fill the memory.
constexpr qint64 kReadBufferBytes = 1024;

void PutLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(uint8_t* at, size_t room, const QString& text, bool terminated)
{
    const QByteArray bytes = text.toLatin1();
    const size_t n = std::min(static_cast<size_t>(bytes.size()), terminated ? room - 1 : room);
    std::memcpy(at, bytes.constData(), n);
}

bool IsFtdi(const TQtSerialDriver::PortEntry& port)
{
    return port.usb && port.vendorId == TQtSerialDriver::kFtdiVendorId;
}

bool FitsSerialField(const QString& text)
{
    return !text.isEmpty() && text.toLatin1().size() <= static_cast<qsizetype>(IFtdiDriver::kNodeSerialLength);
}

QString Location(const TQtSerialDriver::PortEntry& port)
{
    return port.location.isEmpty() ? port.portName : port.location;
}

// A port outside the FTDI-by-serial rule goes by its device path where that fits the node's
// field, else by its name, which opens it just as well (/dev/ttyUSB0 or ttyUSB0, COM3).
QString PathText(const TQtSerialDriver::PortEntry& port)
{
    QString location = Location(port);
    if (location.startsWith(QLatin1Char('/')) && FitsSerialField(location))
        return location;
    if (FitsSerialField(port.portName))
        return port.portName;
    return FitsSerialField(location) ? location : QString();
}

QString Details(const TQtSerialDriver::PortEntry& port)
{
    QStringList parts;
    if (!port.description.isEmpty())
        parts << port.description;
    if (!port.manufacturer.isEmpty())
        parts << port.manufacturer;
    if (port.usb)
        parts << QStringLiteral("%1:%2")
                     .arg(port.vendorId, 4, 16, QLatin1Char('0'))
                     .arg(port.productId, 4, 16, QLatin1Char('0'));
    if (!port.serialNumber.isEmpty())
        parts << QCoreApplication::translate("TQtSerialDriver", "Seriennummer %1").arg(port.serialNumber);
    parts << Location(port);
    return parts.join(QStringLiteral(", "));
}

// Asks the system itself why a port could not be opened: a lack of permission, a port held
// by another program, or one that has gone.
TQtSerialDriver::OpenFailure Cause(const QSerialPort& port, const QString& location)
{
    using Failure = TQtSerialDriver::OpenFailure;
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return Failure::Missing;
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        const int fd = ::open(location.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            return Failure::Busy; // held exclusively or locked by another program
        }
        if (errno == EACCES || errno == EPERM)
            return Failure::Permission;
        if (errno == ENOENT || errno == ENODEV || errno == ENXIO)
            return Failure::Missing;
        return errno == EBUSY ? Failure::Busy : Failure::Other;
#else
        Q_UNUSED(location);
        return Failure::Busy; // Windows reports a port that another program holds as "access denied"
#endif
    }
    default:
        return Failure::Other;
    }
}

// Lets the driver hand over received bytes at once instead of after its latency timer
// (16 ms on FTDI chips); quietly nothing where a port has no such setting (a pty).
void SetLowLatency(QSerialPort& port)
{
#ifdef Q_OS_LINUX
    serial_struct settings{};
    if (::ioctl(port.handle(), TIOCGSERIAL, &settings) == 0) {
        settings.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(port.handle(), TIOCSSERIAL, &settings);
    }
#else
    Q_UNUSED(port);
#endif
}

struct ParityCode {
    uint8_t code;
    QSerialPort::Parity parity;
};
constexpr ParityCode kParities[] = {{0, QSerialPort::NoParity}, {1, QSerialPort::OddParity},
    {2, QSerialPort::EvenParity}, {3, QSerialPort::MarkParity}, {4, QSerialPort::SpaceParity}};

struct StopCode {
    uint8_t code;
    QSerialPort::StopBits stopBits;
};
constexpr StopCode kStopBits[] = {{0, QSerialPort::OneStop}, {2, QSerialPort::TwoStop}};

struct FlowCode {
    uint16_t code;
    QSerialPort::FlowControl flow;
};
constexpr FlowCode kFlows[] = {{0x0000, QSerialPort::NoFlowControl}, {0x0100, QSerialPort::HardwareControl},
    {0x0400, QSerialPort::SoftwareControl}};
} // namespace

TQtSerialDriver::TQtSerialDriver() = default;

TQtSerialDriver::~TQtSerialDriver() = default;

std::vector<TQtSerialDriver::PortEntry> TQtSerialDriver::AvailablePorts() const
{
    std::vector<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back({info.portName(), info.hasVendorIdentifier(), info.vendorIdentifier(), info.productIdentifier(),
            info.serialNumber(), info.description(), info.systemLocation(), info.manufacturer()});
    }
    return ports;
}

std::vector<TQtSerialDriver::ListedPort> TQtSerialDriver::Listing(const std::vector<PortEntry>& ports)
{
    auto bySerial = [&ports](const PortEntry& port) {
        if (!IsFtdi(port) || !FitsSerialField(port.serialNumber))
            return false;
        // Two adapters with one serial number could not be told apart when opening.
        return std::count_if(ports.begin(), ports.end(), [&](const PortEntry& other) {
            return other.serialNumber == port.serialNumber;
        }) == 1;
    };
    std::vector<ListedPort> list;
    for (const PortEntry& port : ports) {
        if (bySerial(port))
            list.push_back({port.serialNumber, Location(port), Details(port), port.vendorId, port.productId});
    }
    for (const PortEntry& port : ports) {
        const QString text = PathText(port);
        if (!bySerial(port) && !text.isEmpty())
            list.push_back({text, Location(port), Details(port), port.vendorId, port.productId});
    }
    return list;
}

int TQtSerialDriver::NativeDescriptor() const
{
#ifdef Q_OS_UNIX
    for (const auto& [handle, port] : ports) {
        if (port->isOpen())
            return static_cast<int>(port->handle());
    }
#endif
    return -1;
}

QString TQtSerialDriver::Resolve(const std::vector<PortEntry>& ports, const QString& text)
{
    for (const ListedPort& port : Listing(ports)) {
        if (port.text == text)
            return port.location;
    }
    return text;
}

IFtdiDriver::Status TQtSerialDriver::CreateDeviceInfoList(uint32_t& count)
{
    listed = Listing(AvailablePorts());
    count = static_cast<uint32_t>(listed.size());
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::GetDeviceInfoList(uint8_t* nodes, uint32_t& count)
{
    if (nodes == nullptr)
        return kInvalidParameter;
    const uint32_t filled = std::min(count, static_cast<uint32_t>(listed.size()));
    for (uint32_t i = 0; i < filled; ++i) {
        const ListedPort& port = listed[i];
        uint8_t* node = nodes + static_cast<size_t>(i) * kNodeSize;
        std::memset(node, 0, kNodeSize);
        PutLe32(node + kNodeIdOffset, static_cast<uint32_t>(port.vendorId) << 16 | port.productId);
        // The serial number field may be filled completely, without a terminating zero.
        PutText(node + kNodeSerialOffset, kNodeSerialLength, port.text, false);
        PutText(node + kNodeDescriptionOffset, kNodeDescriptionLength, port.details, true);
    }
    count = filled;
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::OpenEx(const char* serial, uint32_t, Handle& handle)
{
    const QString wanted = serial != nullptr ? QString::fromLatin1(serial) : QString();
    lastFailure = OpenFailure::None;
    lastLocation = wanted;
    if (wanted.isEmpty())
        return kDeviceNotFound;
    auto port = std::make_unique<QSerialPort>();
    port->setReadBufferSize(kReadBufferBytes);
    lastLocation = Resolve(AvailablePorts(), wanted);
    port->setPortName(lastLocation);
    if (!port->open(QIODevice::ReadWrite)) {
        lastFailure = Cause(*port, lastLocation);
        return port->error() == QSerialPort::DeviceNotFoundError ? kDeviceNotFound : kDeviceNotOpened;
    }
    SetLowLatency(*port);
    handle = nextHandle++;
    // Queued: the engine's tick reads the port, and a read from inside the port's own signal
    // breaks QSerialPort's overlapped I/O on Windows (a crash after the first answer).
    QObject::connect(
        port.get(), &QSerialPort::readyRead, port.get(),
        [this] {
            if (onArrival)
                onArrival();
        },
        Qt::QueuedConnection);
    ports[handle] = std::move(port);
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::Close(Handle handle)
{
    const auto it = ports.find(handle);
    if (it == ports.end())
        return kInvalidHandle;
    it->second->close();
    ports.erase(it);
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::Purge(Handle handle, uint32_t mask)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    QSerialPort::Directions directions;
    if (mask & 1) {
        directions |= QSerialPort::Input;
        if (tap) {
            const QByteArray dropped = port->readAll();
            tap(reinterpret_cast<const uint8_t*>(dropped.constData()), static_cast<size_t>(dropped.size()), false);
        }
    }
    if (mask & 2)
        directions |= QSerialPort::Output;
    if (directions && !port->clear(directions))
        return kIoError;
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::SetBaudRate(Handle handle, uint32_t baudRate)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    if (baudRate == 0 || baudRate > static_cast<uint32_t>(INT32_MAX))
        return kInvalidParameter;
    return port->setBaudRate(static_cast<qint32>(baudRate)) ? kOk : kIoError;
}

IFtdiDriver::Status TQtSerialDriver::SetDataCharacteristics(
    Handle handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    const auto stop = std::find_if(
        std::begin(kStopBits), std::end(kStopBits), [&](const StopCode& s) { return s.code == stopBits; });
    const auto par = std::find_if(
        std::begin(kParities), std::end(kParities), [&](const ParityCode& p) { return p.code == parity; });
    if (wordLength < 5 || wordLength > 8 || stop == std::end(kStopBits) || par == std::end(kParities))
        return kInvalidParameter;
    const bool ok = port->setDataBits(static_cast<QSerialPort::DataBits>(wordLength))
        && port->setStopBits(stop->stopBits) && port->setParity(par->parity);
    return ok ? kOk : kIoError;
}

IFtdiDriver::Status TQtSerialDriver::SetFlowControl(Handle handle, uint16_t flowControl, uint8_t, uint8_t)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    const auto flow
        = std::find_if(std::begin(kFlows), std::end(kFlows), [&](const FlowCode& f) { return f.code == flowControl; });
    if (flow == std::end(kFlows))
        return kInvalidParameter;
    return port->setFlowControl(flow->flow) ? kOk : kIoError;
}

// The bytes the event loop has read from the port; a port whose far end has gone reports an
// error here.
IFtdiDriver::Status TQtSerialDriver::GetQueueStatus(Handle handle, uint32_t& count)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    count = static_cast<uint32_t>(port->bytesAvailable());
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::Read(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& read)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    const qint64 got = port->read(reinterpret_cast<char*>(buffer), n);
    if (got < 0)
        return kIoError;
    if (tap)
        tap(buffer, static_cast<size_t>(got), false);
    read = static_cast<uint32_t>(got);
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::Write(Handle handle, const uint8_t* buffer, uint32_t n, uint32_t& written)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    const qint64 accepted = port->write(reinterpret_cast<const char*>(buffer), n);
    if (accepted < 0)
        return kIoError;
    port->flush(); // hand the bytes to the system now; the event loop may not run before the next tick
    if (Broken(*port))
        return kIoError;
    if (tap)
        tap(buffer, static_cast<size_t>(accepted), true);
    written = static_cast<uint32_t>(accepted);
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::Usable(Handle handle, QSerialPort*& port) const
{
    const auto it = ports.find(handle);
    if (it == ports.end())
        return kInvalidHandle;
    if (Broken(*it->second))
        return kIoError;
    port = it->second.get();
    return kOk;
}

// Errors after which the port is of no further use: the device went away or I/O on it failed.
bool TQtSerialDriver::Broken(const QSerialPort& port)
{
    switch (port.error()) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
        return true;
    default:
        return !port.isOpen();
    }
}
