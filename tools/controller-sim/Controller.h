#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "ByteArray.h"

// One emulated charging controller: the register map as byte memory (addresses count
// bytes, quantities count 16-bit registers), its firmware and bootloader modes, the
// command rows and the block collection of a firmware update.
class TController {
public:
    struct Settings {
        uint8_t slaveAddress = 2;
        bool basic = false;
        uint16_t version = 4;
        int32_t updatedVersion = -1; // the version a complete update brings; -1: the version stays
        bool bootloader = false; // start in the bootloader instead of the firmware
        bool frozenBlockNumber = false; // a bootloader whose block number row does not count
        bool rejectImage = false; // a bootloader that finds every complete image faulty and stays
        uint32_t faultCycleMs = 0; // the CP-control fault goes and comes back every so often; 0: never
    };
    using NoteSink = std::function<void(const std::string&)>;
    using ImageSink = std::function<void(const ByteArray&)>;

    // notes receives one line per executed command; image receives the collected
    // blocks when the firmware is started after an update.
    TController(const Settings& settings, NoteSink notes, ImageSink image);

    uint8_t SlaveAddress() const { return slaveAddress; }
    bool IsBootloaderMode() const;

    // A read of `quantity` registers from byte address `start`: the 2 * quantity bytes
    // at start .. start + 2 * quantity - 1 go to `data`. Fails with the Modbus exception
    // code in `exception` when the range does not begin and end on row boundaries of
    // rows that exist in the current mode.
    bool Read(uint16_t start, uint16_t quantity, ByteArray& data, uint8_t& exception) const;

    // Whether a write of `quantity` registers from `start` would be accepted; the
    // exception code otherwise. Only writable rows of the current mode may be written,
    // and a firmware block only while an update runs.
    bool CheckWrite(uint16_t start, uint16_t quantity, uint8_t& exception) const;

    // Stores 2 * quantity bytes from `data` at `start` and executes the command rows
    // among them. Call only after CheckWrite has accepted the same range.
    void Write(uint16_t start, uint16_t quantity, const uint8_t* data);

    // Lets the fault come and go by the clock (with a fault cycle); call before serving a request.
    void Tick(std::chrono::steady_clock::time_point now);

private:
    bool FindRows(uint16_t start, uint16_t quantity, int& first, int& last) const;
    bool RowExists(int row) const;
    uint16_t Row(int row) const;
    void SetRow(int row, uint16_t value);
    void Execute(int row);

    uint8_t slaveAddress;
    int32_t updatedVersion;
    bool frozenBlockNumber;
    bool rejectImage;
    uint32_t faultCycleMs;
    std::chrono::steady_clock::time_point cycleStart;
    int64_t faultPhase = 0; // even: the fault is there (as at the start), odd: it is gone
    ByteArray memory;
    ByteArray image;
    NoteSink notes;
    ImageSink imageSink;
};
