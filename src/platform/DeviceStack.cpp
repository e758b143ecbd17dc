#include "DeviceStack.h"

#include "Clock.h"
#include "ForeignMasterWatch.h"
#include "Ftdi.h"
#include "QtSerialDriver.h"
#include "QtTcpClient.h"

TDeviceStack::TDeviceStack(TLog& log, IFtdiDriver* handedDriver, ITcpClient* handedClient)
    : driver(handedDriver)
    , client(handedClient)
{
    if (driver == nullptr) {
        auto own = std::make_unique<TQtSerialDriver>();
        serialDriver = own.get();
        ownDriver = std::move(own);
        driver = ownDriver.get();
    }
    if (client == nullptr) {
        auto own = std::make_unique<TQtTcpClient>();
        tcpClient = own.get();
        ownClient = std::move(own);
        client = ownClient.get();
    }
    adapter = std::make_unique<TFtdi>(log, *driver);
}

TDeviceStack::~TDeviceStack()
{
    if (serialDriver != nullptr)
        serialDriver->tap = nullptr;
    adapter.reset();
}

void TDeviceStack::WatchForeignMaster(std::function<void(const std::string& line)> warn)
{
    if (serialDriver == nullptr)
        return;
    foreignWatch = std::make_unique<TForeignMasterWatch>(std::move(warn));
    serialDriver->tap = [watch = foreignWatch.get()](const uint8_t* data, size_t n, bool outgoing) {
        watch->OnBytes(data, n, outgoing, SteadyClockMicros());
    };
}

void TDeviceStack::ForeignMasterWatched()
{
    if (foreignWatch)
        foreignWatch->Reset();
}
