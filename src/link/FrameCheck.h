#pragma once
#include <cstdint>

// The standard name of a Modbus exception code ("Illegal Data Address"), "" when unknown.
const char* ModbusExceptionName(uint8_t code);
