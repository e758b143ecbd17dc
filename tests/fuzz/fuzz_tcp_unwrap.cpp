// Arbitrary byte streams arriving over TCP, tick by tick, as the answer to one of the
// program's reads or writes, in either pacing: the engine must end the transaction without
// reading out of bounds.
#include <cstdlib>

#include "ChunkSource.h"
#include "FakeFtdiDriver.h"
#include "FakeTcpClient.h"
#include "Log.h"
#include "Paket.h"

namespace {
struct Range {
    int first;
    int last;
    bool write;
};
constexpr Range kRanges[] = {{0, 4, false}, {5, 43, false}, {72, 74, false}, {47, 61, false}, {50, 69, false},
    {18, 40, true}, {71, 71, true}, {45, 45, true}};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    ChunkSource source(in, size);
    TLog log([](const std::string&) {});
    FakeFtdiDriver driver;
    TFtdi adapter(log, driver);
    TPaket paket(adapter);
    FakeTcpClient client;
    paket.AttachTcp(&client);
    TRegister registers;
    registers.SetSlaveAddress(static_cast<uint8_t>(source.Byte() | 1));
    const uint8_t choice = source.Byte();
    const Range& range = kRanges[choice % std::size(kRanges)];
    int64_t now = 0;
    paket.SetPacing({(choice & 0x80) != 0, 0, 0}, [&now] { return now; });
    const bool sent = range.write ? paket.WriteRange(&registers, 100, range.first, range.last)
                                  : paket.ReadRange(&registers, 100, range.first, range.last);
    if (!sent)
        std::abort(); // a connected client always takes the request
    for (int tick = 0; tick < 120 && paket.IsBusy(); ++tick) {
        source.Next([&](uint8_t b) { client.arrived.push_back(b); });
        now += 10000;
        try {
            paket.Tick();
        } catch (const ETcpError&) {
            std::abort(); // the engine only reads bytes it has counted
        }
    }
    if (paket.IsBusy())
        std::abort(); // the time-out bounds every transaction
    if (paket.IsDone() && !range.write) {
        for (int row = range.first; row <= range.last; ++row)
            if (!registers.IsValid(row))
                std::abort();
    }
    return 0;
}
