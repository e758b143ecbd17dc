#pragma once
#include <cstdint>

#include "ByteArray.h"
#include "FrameObserver.h"
#include "Modbus.h"

// Explains an answer to `request`: Ok exactly when TModbus::CheckResponse would take
// it, otherwise the first reason it fails, looked at in the engine's order (CRC, slave,
// function, lengths) except that a frame too short for its kind counts as Cut rather
// than as a CRC error. Reads only; `request.data` is never written. `exceptionCode` is
// set for FrameOutcome::Exception and left alone otherwise.
FrameOutcome ClassifyRtuAnswer(const ModbusRequest& request, const ByteArray& frame, uint8_t& exceptionCode);

// The same for a Modbus TCP message as received, MBAP header included. A message shorter
// than its header's length field announces is Cut; there is no CRC, so no CrcError.
FrameOutcome ClassifyTcpAnswer(const ModbusRequest& request, const ByteArray& message, uint8_t& exceptionCode);

// The standard name of a Modbus exception code ("Illegal Data Address"), "" when unknown.
const char* ModbusExceptionName(uint8_t code);
