#include "QtSerialDriver.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <cstring>

namespace {
// Layout of one device information node as the adapter's driver library fills it.
constexpr size_t kNodeIdOffset = 8;          // vendor id << 16 | product id, little-endian
constexpr size_t kNodeDescriptionOffset = 32;
constexpr size_t kNodeDescriptionLength = 64;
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

struct ParityCode {
    uint8_t code;
    QSerialPort::Parity parity;
};
constexpr ParityCode kParities[] = {{0, QSerialPort::NoParity},
                                    {1, QSerialPort::OddParity},
                                    {2, QSerialPort::EvenParity},
                                    {3, QSerialPort::MarkParity},
                                    {4, QSerialPort::SpaceParity}};

struct StopCode {
    uint8_t code;
    QSerialPort::StopBits stopBits;
};
constexpr StopCode kStopBits[] = {{0, QSerialPort::OneStop}, {2, QSerialPort::TwoStop}};

struct FlowCode {
    uint16_t code;
    QSerialPort::FlowControl flow;
};
constexpr FlowCode kFlows[] = {{0x0000, QSerialPort::NoFlowControl},
                               {0x0100, QSerialPort::HardwareControl},
                               {0x0400, QSerialPort::SoftwareControl}};
}

TQtSerialDriver::TQtSerialDriver() = default;

TQtSerialDriver::~TQtSerialDriver() = default;

std::vector<TQtSerialDriver::PortEntry> TQtSerialDriver::AvailablePorts() const
{
    std::vector<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back({info.portName(), info.hasVendorIdentifier(), info.vendorIdentifier(), info.productIdentifier(),
                         info.serialNumber(), info.description()});
    }
    return ports;
}

std::vector<TQtSerialDriver::PortEntry> TQtSerialDriver::UsbAdapters(const std::vector<PortEntry>& ports)
{
    std::vector<PortEntry> adapters;
    for (const PortEntry& port : ports) {
        if (IsFtdi(port))
            adapters.push_back(port);
    }
    for (const PortEntry& port : ports) {
        if (!IsFtdi(port) && port.usb && !port.serialNumber.isEmpty())
            adapters.push_back(port);
    }
    return adapters;
}

IFtdiDriver::Status TQtSerialDriver::CreateDeviceInfoList(uint32_t& count)
{
    listed = UsbAdapters(AvailablePorts());
    count = static_cast<uint32_t>(listed.size());
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::GetDeviceInfoList(uint8_t* nodes, uint32_t& count)
{
    if (nodes == nullptr)
        return kInvalidParameter;
    const uint32_t filled = std::min(count, static_cast<uint32_t>(listed.size()));
    for (uint32_t i = 0; i < filled; ++i) {
        const PortEntry& port = listed[i];
        uint8_t* node = nodes + static_cast<size_t>(i) * kNodeSize;
        std::memset(node, 0, kNodeSize);
        PutLe32(node + kNodeIdOffset, static_cast<uint32_t>(port.vendorId) << 16 | port.productId);
        // The serial number field may be filled completely, without a terminating zero.
        PutText(node + kNodeSerialOffset, kNodeSerialLength, port.serialNumber, false);
        PutText(node + kNodeDescriptionOffset, kNodeDescriptionLength, port.description, true);
    }
    count = filled;
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::OpenEx(const char* serial, uint32_t, Handle& handle)
{
    const QString wanted = serial != nullptr ? QString::fromLatin1(serial) : QString();
    if (wanted.isEmpty())
        return kDeviceNotFound;
    const std::vector<PortEntry> adapters = UsbAdapters(AvailablePorts());
    const auto match = std::find_if(adapters.begin(), adapters.end(),
                                    [&](const PortEntry& port) { return port.serialNumber == wanted; });
    auto port = std::make_unique<QSerialPort>();
    port->setReadBufferSize(kReadBufferBytes);
    port->setPortName(match != adapters.end() ? match->portName : wanted); // else a port name or a device path
    if (!port->open(QIODevice::ReadWrite))
        return port->error() == QSerialPort::DeviceNotFoundError ? kDeviceNotFound : kDeviceNotOpened;
    handle = nextHandle++;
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
    if (mask & 1)
        directions |= QSerialPort::Input;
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

IFtdiDriver::Status TQtSerialDriver::SetDataCharacteristics(Handle handle, uint8_t wordLength, uint8_t stopBits,
                                                           uint8_t parity)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    const auto stop = std::find_if(std::begin(kStopBits), std::end(kStopBits),
                                   [&](const StopCode& s) { return s.code == stopBits; });
    const auto par = std::find_if(std::begin(kParities), std::end(kParities),
                                  [&](const ParityCode& p) { return p.code == parity; });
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
    const auto flow = std::find_if(std::begin(kFlows), std::end(kFlows),
                                   [&](const FlowCode& f) { return f.code == flowControl; });
    if (flow == std::end(kFlows))
        return kInvalidParameter;
    return port->setFlowControl(flow->flow) ? kOk : kIoError;
}

// Polls the port with a zero wait so that bytes arrive without the event loop;
// a port whose far end has gone reports an error here.
IFtdiDriver::Status TQtSerialDriver::GetQueueStatus(Handle handle, uint32_t& count)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    port->waitForReadyRead(0);
    if (Broken(*port))
        return kIoError;
    count = static_cast<uint32_t>(port->bytesAvailable());
    return kOk;
}

IFtdiDriver::Status TQtSerialDriver::Read(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& read)
{
    QSerialPort* port = nullptr;
    if (const Status status = Usable(handle, port); status != kOk)
        return status;
    if (port->bytesAvailable() < n)
        port->waitForReadyRead(0);
    const qint64 got = port->read(reinterpret_cast<char*>(buffer), n);
    if (got < 0)
        return kIoError;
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
