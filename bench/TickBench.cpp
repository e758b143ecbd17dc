// Hot paths of a tick: CRC, building a request, checking a response, storing it into the table.
#include <benchmark/benchmark.h>

#include "Crc16.h"
#include "Modbus.h"
#include "Register.h"

namespace {

ByteArray StatusResponse()
{
    // Response to the status read (rows 5..43: start 25, quantity 43) from slave 2.
    ByteArray frame{0x02, 0x03, 86};
    for (int i = 0; i < 86; ++i)
        frame.push_back(static_cast<uint8_t>(i));
    const uint16_t crc = TCRC16::Compute(frame.data(), frame.size());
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
        crc.Compute(frame, 71, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(Crc16OfFirmwareBlockFrame);

void BuildReadRequest(benchmark::State& state)
{
    TModbus modbus;
    ByteArray data;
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
    const ByteArray data(86, 0x11);
    for (auto _ : state)
        benchmark::DoNotOptimize(registers.StoreReadData(data, 25));
}
BENCHMARK(StoreStatusBlock);

} // namespace
