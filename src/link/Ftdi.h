#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FtdiDriver.h"
#include "LineSettings.h"
#include "Log.h"

// The USB-RS485 adapter. Every failed driver call logs "ERR: ..." at level 0 and
// closes the adapter; callers only see false and an adapter that is no longer open.
class TFtdi {
public:
    TFtdi(TLog& log, IFtdiDriver& driver);
    ~TFtdi();
    TFtdi(const TFtdi&) = delete;
    TFtdi& operator=(const TFtdi&) = delete;

    // Appends the serial number of every listed adapter; with details, also the description
    // field of each, in the same order.
    void Enumerate(std::vector<std::string>& list, std::vector<std::string>* details = nullptr);
    bool Open(const std::string& serial);
    void Close();
    bool IsOpen() const;
    bool Purge();
    void DefaultSettings(SerialSettings& settings) const;
    bool ApplySettings(const SerialSettings& settings);
    bool RxCount(uint32_t& count);
    bool Read(uint8_t* buffer, uint32_t n);
    bool Write(const uint8_t* buffer, uint32_t n);
    // The first failure since ClearFailure, as logged ("ERR: ..."); empty for none.
    const std::string& Failure() const { return failure; }
    void ClearFailure() { failure.clear(); }

private:
    void Fail(const std::string& message);

    std::unique_ptr<uint8_t[]> nodes;
    TLog& log;
    IFtdiDriver& driver;
    IFtdiDriver::Handle handle = 0;
    std::string failure;
};
