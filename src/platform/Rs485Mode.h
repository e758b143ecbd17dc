#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The kernel's RS485 mode of a native UART: its driver raises RTS (the transceiver's driver enable)
// for each frame it sends and drops it after the last stop bit, which no user-space timing can do
// as exactly. USB adapters switch by themselves and have no such mode; their drivers refuse it.
class TRs485Mode {
public:
    // One RS485 configuration as the kernel holds it (struct serial_rs485, delays in milliseconds).
    struct State {
        bool enabled = false;
        bool rtsOnSend = false; // RTS level while sending
        bool rtsAfterSend = false; // RTS level after sending
        uint32_t delayBeforeMs = 0; // from raising RTS to the first start bit
        uint32_t delayAfterMs = 0; // from the last stop bit to dropping RTS
    };
    // The two calls on an open port's file descriptor (TIOCSRS485, TIOCGRS485); each gives 0 or
    // the errno of its failure. Replaced in tests to make them fail.
    struct Calls {
        std::function<int(int fd, const State& wanted)> set;
        std::function<int(int fd, State& got)> get;
    };
    // The real ioctls; elsewhere than on Linux both give ENOTTY.
    static Calls SystemCalls();

    explicit TRs485Mode(Calls calls = SystemCalls());

    // Switches the UART behind `fd` (named `location` in messages) to RS485 mode, RTS high while
    // sending and low after, with the given delays, and reads back what the driver kept. True with
    // `kept` and one line in `message` saying what the port now does (and which delays the driver
    // changed); false with the reason in `message`, e.g. a driver without the mode (ENOTTY, EINVAL).
    bool Enable(int fd, const std::string& location, uint32_t delayBeforeMs, uint32_t delayAfterMs, State& kept,
        std::string& message) const;

private:
    Calls calls;
};
