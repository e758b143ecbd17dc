// Arbitrary request descriptors against arbitrary response frames: the checks must never
// read past the frame, and must only touch `data` when they accept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Modbus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size)
{
    if (size < 6)
        return 0;
    ModbusRequest request;
    request.functionCode = (in[0] & 1) ? 16 : (in[0] & 2) ? 3 : in[0];
    request.slaveAddress = in[1];
    request.startAddress = static_cast<uint16_t>(in[2] << 8 | in[3]);
    request.quantity = static_cast<uint16_t>(in[4] << 8 | in[5]);
    ByteArray data{0xEE};
    request.data = &data;
    const ByteArray frame(in + 6, in + size);

    TModbus modbus;
    const bool accepted = modbus.CheckResponse(request, frame);
    if (!accepted && data != ByteArray{0xEE})
        std::abort(); // a refused frame changed the caller's data
    if (accepted && request.functionCode == 3) {
        if (data.size() != 2u * request.quantity || frame.size() < 5u + data.size())
            std::abort();
    }
    if (accepted && request.functionCode == 16 && frame.size() != 8)
        std::abort();

    // A frame we build must always be accepted by the CRC check.
    ByteArray built;
    modbus.BuildReadRequest(request, built);
    if (!modbus.CheckCrc(built))
        std::abort();
    return 0;
}
