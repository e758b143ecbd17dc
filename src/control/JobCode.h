#pragma once
#include <cstdint>
#include <ostream>

// Codes of the jobs that the sequencer runs while a device is connected; 0 means none.
// Each job is one transaction; its evaluation chooses the successor.
enum class JobCode : int32_t {
    NoJob = 0,
    ReadIdentity = 2,
    ReadStatus = 3,
    ReadExtended = 4,
    AwaitBootloader = 5,
    StartBootloader = 6,
    BeginUpdate = 7,
    SendBlock = 8,
    StartFirmware = 9,
    ResetFault = 10,
    SaveRs485 = 11,
    WriteSettings = 12,
    WriteExtendedSettings = 13,
    // Only while a firmware update retries a failed step.
    CheckBlockNumber = 14,
    ProbeMode = 15,
    RetryPause = 16,
};

// Writes the code's number, for test messages.
inline std::ostream& operator<<(std::ostream& out, JobCode code)
{
    return out << static_cast<int32_t>(code);
}
