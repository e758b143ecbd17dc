/*
 * Finds the name of a Modbus exception code by a linear search; codes without an entry, such as 7
 * and 9, give an empty string, never a null pointer.
 */
#include "FrameCheck.h"

namespace {

struct ExceptionName {
    uint8_t code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {1, "Illegal Function"},
    {2, "Illegal Data Address"},
    {3, "Illegal Data Value"},
    {4, "Server Device Failure"},
    {5, "Acknowledge"},
    {6, "Server Device Busy"},
    {8, "Memory Parity Error"},
    {10, "Gateway Path Unavailable"},
    {11, "Gateway Target Device Failed to Respond"},
};

} // namespace

const char* ModbusExceptionName(uint8_t code)
{
    for (const ExceptionName& e : kExceptionNames)
        if (e.code == code)
            return e.name;
    return "";
}
