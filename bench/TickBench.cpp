// Hot paths of a tick: CRC, building a request, checking a response, storing it into the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "AnsweringDriver.h"
#include "Crc16.h"
#include "Ftdi.h"
#include "Modbus.h"
#include "Paket.h"
#include "Register.h"
#include "Traffic.h"

namespace {

// Builds one complete answer frame of 91 bytes: 3 header bytes, 86 data bytes (43 registers of 2
// bytes) and 2 CRC bytes. CheckStatusResponse checks it directly; StatusTransaction has the driver
// return it.
ByteArray StatusResponse()
{
    // Response to the status read (rows 5..43: start 25, quantity 43) from slave 2.
    ByteArray frame{0x02, 0x03, 86};
    for (int i = 0; i < 86; ++i)
        frame.push_back(static_cast<uint8_t>(i));
    const uint16_t crc = TCRC16::Compute(frame.data(), frame.size());
    // The CRC covers header and data and goes out low byte first, the order Modbus RTU uses on the
    // line.
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

void Crc16OfFirmwareBlockFrame(benchmark::State& state)
{
    const ByteArray frame(73, 0x5A);
    TCRC16 crc;
    uint16_t value = 0;
    for (auto _ : state) {
        // Only the first 71 of the 73 bytes are summed, which leaves room for the two CRC bytes at
        // the end.
        crc.Compute(frame, 71, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(Crc16OfFirmwareBlockFrame);

void BuildReadRequest(benchmark::State& state)
{
    TModbus modbus;
    ByteArray data;
    // Function 3, slave 2, start 25, quantity 43: the read that StatusResponse() answers.
    const ModbusRequest request{3, 2, 25, 43, &data};
    ByteArray frame;
    for (auto _ : state) {
        modbus.BuildReadRequest(request, frame);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BuildReadRequest);

void BuildFirmwareBlockWrite(benchmark::State& state)
{
    TModbus modbus;
    ByteArray data(64, 0xA5);
    // 32 registers take 64 bytes, so the quantity has to match the size of data.
    const ModbusRequest request{16, 2, 503, 32, &data};
    ByteArray frame;
    for (auto _ : state) {
        modbus.BuildWriteRequest(request, frame);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BuildFirmwareBlockWrite);

void CheckStatusResponse(benchmark::State& state)
{
    TModbus modbus;
    ByteArray data;
    const ModbusRequest request{3, 2, 25, 43, &data};
    const ByteArray frame = StatusResponse();
    for (auto _ : state)
        benchmark::DoNotOptimize(modbus.CheckResponse(request, frame));
}
BENCHMARK(CheckStatusResponse);

void StoreStatusBlock(benchmark::State& state)
{
    TRegister registers;
    // 86 bytes are 43 registers, stored from start 25 on, so the block reaches up to 67.
    const ByteArray data(86, 0x11);
    for (auto _ : state)
        benchmark::DoNotOptimize(registers.StoreReadData(data, 25));
}
BENCHMARK(StoreStatusBlock);

class TNullObserver : public IFrameObserver {
public:
    // Touching the pointer keeps the call from being optimized away, so Arg(1) shows the cost of
    // handing frames to an observer without storing them.
    void OnFrame(const FrameRecord& frame) override { benchmark::DoNotOptimize(frame.bytes.data()); }
};

// One status read through the engine, request to evaluated answer (five ticks): with no
// frame observer (0), an observer that does nothing (1), and the traffic monitor's store
// with its ring full (2). Per iteration two frames are captured.
void StatusTransaction(benchmark::State& state)
{
    TLog log([](const std::string&) {});
    TAnsweringDriver driver;
    driver.answer = StatusResponse();
    TFtdi adapter(log, driver);
    adapter.Open("bench");
    TPaket paket(adapter);
    TRegister registers;
    // Has to match the slave address in the first byte of StatusResponse().
    registers.SetSlaveAddress(2);
    TNullObserver nothing;
    TTraffic traffic;
    if (state.range(0) == 1)
        paket.SetFrameObserver(&nothing);
    if (state.range(0) == 2) {
        paket.SetFrameObserver(&traffic);
        // Runs whole transactions until the first frame is dropped, so the timed loop starts with
        // a full ring and doesn't measure its filling.
        while (traffic.Dropped() == 0) {
            paket.ReadRange(&registers, 150, 5, 43);
            for (int t = 0; t < 5; ++t)
                paket.Tick();
            paket.Acknowledge();
        }
    }
    for (auto _ : state) {
        paket.ReadRange(&registers, 150, 5, 43);
        for (int t = 0; t < 5; ++t)
            paket.Tick();
        // Checked before Acknowledge(), while the finished transaction's state can still be read.
        if (!paket.IsDone())
            state.SkipWithError("the transaction did not end Done");
        paket.Acknowledge();
    }
    // Counts request and answer as one item each, so the reported rate is frames per second, not
    // transactions.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(StatusTransaction)->Arg(0)->Arg(1)->Arg(2);

} // namespace
