#include "Rs485Mode.h"

#include <cerrno>
#include <cstring>

#include "Text.h"

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {

std::string Level(bool high)
{
    return high ? TrText("TRs485Mode", "an") : TrText("TRs485Mode", "aus");
}

#ifdef __linux__
int SystemSet(int fd, const TRs485Mode::State& wanted)
{
    serial_rs485 conf{};
    conf.flags = (wanted.enabled ? SER_RS485_ENABLED : 0U) | (wanted.rtsOnSend ? SER_RS485_RTS_ON_SEND : 0U)
        | (wanted.rtsAfterSend ? SER_RS485_RTS_AFTER_SEND : 0U);
    conf.delay_rts_before_send = wanted.delayBeforeMs;
    conf.delay_rts_after_send = wanted.delayAfterMs;
    return ::ioctl(fd, TIOCSRS485, &conf) == 0 ? 0 : errno;
}

int SystemGet(int fd, TRs485Mode::State& got)
{
    serial_rs485 conf{};
    if (::ioctl(fd, TIOCGRS485, &conf) != 0)
        return errno;
    got.enabled = (conf.flags & SER_RS485_ENABLED) != 0;
    got.rtsOnSend = (conf.flags & SER_RS485_RTS_ON_SEND) != 0;
    got.rtsAfterSend = (conf.flags & SER_RS485_RTS_AFTER_SEND) != 0;
    got.delayBeforeMs = conf.delay_rts_before_send;
    got.delayAfterMs = conf.delay_rts_after_send;
    return 0;
}
#else
int SystemSet(int, const TRs485Mode::State&)
{
    return ENOTTY;
}

int SystemGet(int, TRs485Mode::State&)
{
    return ENOTTY;
}
#endif
} // namespace

TRs485Mode::Calls TRs485Mode::SystemCalls()
{
    return {SystemSet, SystemGet};
}

TRs485Mode::TRs485Mode(Calls calls)
    : calls(std::move(calls))
{ }

bool TRs485Mode::Enable(int fd, const std::string& location, uint32_t delayBeforeMs, uint32_t delayAfterMs, State& kept,
    std::string& message) const
{
    const State wanted{true, true, false, delayBeforeMs, delayAfterMs};
    if (const int error = calls.set(fd, wanted); error != 0) {
        // A driver without the mode answers ENOTTY (no such ioctl) or EINVAL (not for this port).
        if (error == ENOTTY || error == EINVAL)
            message = FillText(TrText("TRs485Mode",
                                   "%1 kennt keinen RS485-Modus (USB-Adapter oder Pseudo-Terminal?): solche Adapter "
                                   "schalten selbst um, ohne --rs485 starten."),
                {location});
        else
            message = FillText(
                TrText("TRs485Mode", "RS485-Modus an %1 nicht eingeschaltet: %2"), {location, std::strerror(error)});
        return false;
    }
    State got;
    if (const int error = calls.get(fd, got); error != 0) {
        message = FillText(TrText("TRs485Mode", "RS485-Modus an %1 gesetzt, aber nicht zurückzulesen: %2"),
            {location, std::strerror(error)});
        return false;
    }
    if (!got.enabled) {
        message
            = FillText(TrText("TRs485Mode", "Der Treiber von %1 hat den RS485-Modus nicht eingeschaltet."), {location});
        return false;
    }
    kept = got;
    message = FillText(TrText("TRs485Mode",
                           "RS485-Modus an %1: RTS beim Senden %2, danach %3, Verzögerung vorher %4 ms, "
                           "nachher %5 ms."),
        {location, Level(got.rtsOnSend), Level(got.rtsAfterSend), std::to_string(got.delayBeforeMs),
            std::to_string(got.delayAfterMs)});
    if (got.delayBeforeMs != delayBeforeMs || got.delayAfterMs != delayAfterMs)
        message += " "
            + FillText(TrText("TRs485Mode",
                           "Der Treiber hat die Verzögerungen geändert (verlangt: vorher %1 ms, nachher %2 ms)."),
                {std::to_string(delayBeforeMs), std::to_string(delayAfterMs)});
    return true;
}
