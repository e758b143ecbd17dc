// Arbitrary byte arrivals over ticks on the adapter, with driver calls failing at random, in
// either pacing: the engine must end every transaction, never read bytes it has not counted,
// and never crash.
#include <cstdlib>

#include "ChunkSource.h"
#include "FakeFtdiDriver.h"
#include "Log.h"
#include "Paket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    ChunkSource source(in, size);
    TLog log([](const std::string&) {});
    FakeFtdiDriver driver;
    TFtdi adapter(log, driver);
    if (!adapter.Open("FT1234"))
        return 0;
    TPaket paket(adapter);
    TRegister registers;
    registers.SetSlaveAddress(static_cast<uint8_t>(source.Byte() | 1));
    const int first = source.Byte() % kRegisterCount;
    const int last = first + source.Byte() % 8;
    const uint32_t timeout = 5 + source.Byte() % 40;
    const uint8_t failA = source.Byte();
    const uint8_t failMask = failA & source.Byte(); // failures stay rare
    const FakeFtdiDriver::Call failing[]
        = {FakeFtdiDriver::PurgeCall, FakeFtdiDriver::Queue, FakeFtdiDriver::ReadCall, FakeFtdiDriver::WriteCall};
    for (int k = 0; k < 4; ++k) {
        if (failMask & (1u << k))
            driver.status[failing[k]] = FakeFtdiDriver::kFailure;
    }

    int64_t now = 0;
    paket.SetPacing({(failA & 0x80) != 0, 0, 9600}, [&now] { return now; });

    for (int round = 0; round < 3 && !source.Empty(); ++round) {
        if (!paket.ReadRange(&registers, timeout, first, last))
            break;
        for (uint32_t tick = 0; tick <= timeout && paket.IsBusy(); ++tick) {
            source.Next([&](uint8_t b) { driver.rx.push_back(b); });
            now += 10000;
            paket.Tick();
        }
        if (paket.IsBusy())
            std::abort(); // the time-out bounds every transaction
        if (paket.IsDone()) {
            for (int row = first; row <= last && row < kRegisterCount; ++row)
                if (!registers.IsValid(row))
                    std::abort();
            paket.Acknowledge();
        }
    }
    return 0;
}
