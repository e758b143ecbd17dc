#include "Controller.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <modbus.h>

#include "Register.h"

namespace {

// Modbus exception codes the controller answers with.
constexpr uint8_t kIllegalDataAddress = MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
constexpr uint8_t kIllegalDataValue = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
constexpr uint8_t kDeviceFailure = MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE;

constexpr uint16_t kMaxReadQuantity = 125;
constexpr uint16_t kFirstSlave = 1;
constexpr uint16_t kLastSlave = 247;
constexpr uint16_t kMaxWriteQuantity = 123;

enum RowIndex : int {
    Software = 0,
    Identification = 1,
    ProductType = 2,
    Version = 3,
    Serial = 4,
    Fault = 5,
    ChargeState = 8,
    Rs485Baud = 41,
    Rs485ParityStop = 42,
    Rs485Address = 43,
    SaveRs485 = 44,
    ResetFault = 45,
    StartBootloader = 46,
    UpdateCommand = 70,
    Block = 71,
    BootloaderState = 72,
    FirmwareState = 73,
    BlockNumber = 74,
};

constexpr uint16_t kFaultCpControl = 2;
constexpr uint16_t kChargeStateCpFault = 5;

struct RowRange {
    int first;
    int last;
};

// Rows 0..69 are served by the firmware, rows 0..4 and 70..74 by the bootloader.
constexpr RowRange kFirmwareRows[] = {{0, 69}};
constexpr RowRange kBootloaderRows[] = {{0, 4}, {70, 74}};
// Settings, RS485 parameters, commands, extended settings, update command and block.
constexpr RowRange kWritableRows[] = {{18, 46}, {51, 59}, {70, 71}};

struct InitialValue {
    int row;
    uint32_t value;
};

// A standard controller at rest with a fault that "Fehler zurücksetzen" can clear:
// small codes that every value text list of both variants knows.
constexpr InitialValue kInitialValues[] = {
    {Identification, 0xA7C9}, {Fault, kFaultCpControl}, {6, 1}, // plug connected to the vehicle
    {7, 1}, // last charge ended normally
    {ChargeState, kChargeStateCpFault}, {9, 1}, // normal charging
    {10, 31}, // temperature in deg C
    {11, 0}, // mains disconnected
    {12, 2}, // external button not pressed
    {13, 1}, // SMART input analogue
    {14, 16000}, // SMART input current in mA
    {15, 16000}, // charging current in force in mA
    {16, 2}, // colour-code lock released
    {17, 32}, // temperature current limit in A
    {18, 16}, // profile 1 current in A
    {19, 10}, {20, 255}, // profiles 3..5 deactivated
    {21, 255}, {22, 255}, {23, 0}, {24, 0}, {25, 1}, {26, 9}, {27, 0x000000FFu}, // LED 1 red
    {28, 0x0000FF00u}, // LED 2 green
    {29, 0x00FF0000u}, // LED 3 blue
    {30, 0x80000000u}, // LED 4 white at half level
    {31, 0}, {32, 0}, {33, 0}, {34, 1}, {35, 16000}, {36, 6000}, {37, 1}, {38, 1}, {39, 2}, {40, 0},
    {Rs485Baud, 2}, // 9600 baud
    {Rs485ParityStop, 0}, // no parity, one stop bit
    {47, 1}, {48, 1}, {49, 3}, {50, 3}, // hardware revision
    {51, 2}, {52, 1}, {53, 1}, {54, 1}, {55, 0}, {56, 0}, {57, 0}, {58, 2}, {59, 0}, {60, 1}, {61, 0},
    {62, 13000}, // potentiometer current in mA
    {63, 1}, {64, 1}, {65, 20000}, // PP resistor current in mA
    {66, 5}, {67, 1}, {68, 1}, {69, 2}, {FirmwareState, 1}, // a valid firmware is installed
};

bool InRanges(const RowRange* ranges, size_t count, int row)
{
    for (size_t k = 0; k < count; ++k) {
        if (row >= ranges[k].first && row <= ranges[k].last)
            return true;
    }
    return false;
}

size_t EndOfMap()
{
    size_t end = 0;
    for (const RegisterEntry& row : RegisterTable())
        end = std::max<size_t>(end, static_cast<size_t>(row.address) + row.size);
    return end;
}

} // namespace

TController::TController(const Settings& settings, NoteSink noteSink, ImageSink image)
    : slaveAddress(settings.slaveAddress)
    , updatedVersion(settings.updatedVersion)
    , frozenBlockNumber(settings.frozenBlockNumber)
    , rejectImage(settings.rejectImage)
    , faultCycleMs(settings.faultCycleMs)
    , cycleStart(std::chrono::steady_clock::now())
    , memory(EndOfMap(), 0)
    , notes(std::move(noteSink))
    , imageSink(std::move(image))
{
    for (const InitialValue& initial : kInitialValues) {
        const RegisterEntry& row = RegisterTable()[initial.row];
        for (int k = 0; k < row.size; ++k)
            memory[row.address + k] = static_cast<uint8_t>(initial.value >> (8 * (row.size - 1 - k)));
    }
    SetRow(Software, settings.bootloader ? 0 : 1);
    SetRow(ProductType, settings.basic ? 2 : 1);
    SetRow(Version, settings.version);
    SetRow(Rs485Address, slaveAddress);

    char serial[17];
    std::snprintf(serial, sizeof serial, "EVA-SIM-%08u", static_cast<unsigned>(slaveAddress));
    const RegisterEntry& serialRow = RegisterTable()[Serial];
    for (int k = 0; k < serialRow.size; ++k)
        memory[serialRow.address + k] = static_cast<uint8_t>(serial[k]);
}

bool TController::IsBootloaderMode() const
{
    return Row(Software) == 0;
}

bool TController::FindRows(uint16_t start, uint16_t quantity, int& first, int& last) const
{
    uint16_t firstRow = 0;
    uint16_t lastRow = 0;
    const uint32_t end = static_cast<uint32_t>(start) + 2u * quantity;
    if (end > 0xFFFF || !TRegister::IndexOfAddress(start, firstRow)
        || !TRegister::IndexOfEndAddress(static_cast<uint16_t>(end), lastRow) || lastRow < firstRow)
        return false;
    // The rows in between must follow each other without a gap (rows 69 and 70 do not).
    for (int i = firstRow + 1; i <= lastRow; ++i) {
        if (TRegister::AddressOf(i) != TRegister::EndAddressOf(i - 1))
            return false;
    }
    for (int i = firstRow; i <= lastRow; ++i) {
        if (!RowExists(i))
            return false;
    }
    first = firstRow;
    last = lastRow;
    return true;
}

bool TController::RowExists(int row) const
{
    if (IsBootloaderMode())
        return InRanges(kBootloaderRows, std::size(kBootloaderRows), row);
    return InRanges(kFirmwareRows, std::size(kFirmwareRows), row);
}

void TController::Tick(std::chrono::steady_clock::time_point now)
{
    if (faultCycleMs == 0)
        return;
    const int64_t phase
        = std::chrono::duration_cast<std::chrono::milliseconds>(now - cycleStart).count() / int64_t{faultCycleMs};
    if (phase == faultPhase)
        return;
    faultPhase = phase;
    const std::string slave = "slave " + std::to_string(slaveAddress) + ": ";
    if (phase % 2 == 0) {
        SetRow(Fault, kFaultCpControl);
        SetRow(ChargeState, kChargeStateCpFault);
        notes(slave + "fault in CP control comes");
    } else {
        SetRow(Fault, 0);
        SetRow(ChargeState, 0);
        notes(slave + "fault in CP control goes");
    }
}

bool TController::Read(uint16_t start, uint16_t quantity, ByteArray& data, uint8_t& exception) const
{
    if (quantity == 0 || quantity > kMaxReadQuantity) {
        exception = kIllegalDataValue;
        return false;
    }
    int first = 0;
    int last = 0;
    if (!FindRows(start, quantity, first, last)) {
        exception = kIllegalDataAddress;
        return false;
    }
    data.assign(memory.begin() + start, memory.begin() + start + 2 * quantity);
    return true;
}

bool TController::CheckWrite(uint16_t start, uint16_t quantity, uint8_t& exception) const
{
    if (quantity == 0 || quantity > kMaxWriteQuantity) {
        exception = kIllegalDataValue;
        return false;
    }
    int first = 0;
    int last = 0;
    if (!FindRows(start, quantity, first, last)) {
        exception = kIllegalDataAddress;
        return false;
    }
    for (int i = first; i <= last; ++i) {
        if (!InRanges(kWritableRows, std::size(kWritableRows), i)) {
            exception = kIllegalDataAddress;
            return false;
        }
        if (i == Block && Row(BootloaderState) != 1) {
            exception = kDeviceFailure;
            return false;
        }
    }
    return true;
}

void TController::Write(uint16_t start, uint16_t quantity, const uint8_t* data)
{
    int first = 0;
    int last = 0;
    if (!FindRows(start, quantity, first, last))
        return;
    for (uint32_t k = 0; k < 2u * quantity; ++k)
        memory[start + k] = data[k];
    for (int i = first; i <= last; ++i)
        Execute(i);
}

uint16_t TController::Row(int row) const
{
    const uint16_t address = RegisterTable()[row].address;
    return static_cast<uint16_t>(memory[address] << 8 | memory[address + 1]);
}

void TController::SetRow(int row, uint16_t value)
{
    const uint16_t address = RegisterTable()[row].address;
    memory[address] = static_cast<uint8_t>(value >> 8);
    memory[address + 1] = static_cast<uint8_t>(value);
}

// Runs what a written row asks for; command rows read 0 again once executed.
void TController::Execute(int row)
{
    const std::string slave = "slave " + std::to_string(slaveAddress) + ": ";
    switch (row) {
    case SaveRs485:
        if (Row(SaveRs485) == 1) {
            // Like the controller, it answers at the saved address from the next request on; the
            // line settings of the simulator stay as started (a pseudo-terminal has no baud rate).
            const uint16_t address = Row(Rs485Address);
            if (address >= kFirstSlave && address <= kLastSlave)
                slaveAddress = static_cast<uint8_t>(address);
            notes(slave + "RS485 parameters saved (baud code " + std::to_string(Row(Rs485Baud)) + ", parity/stop code "
                + std::to_string(Row(Rs485ParityStop)) + ", address " + std::to_string(Row(Rs485Address))
                + "); answering at address " + std::to_string(slaveAddress) + ", line settings unchanged");
        }
        SetRow(SaveRs485, 0);
        break;
    case ResetFault:
        if (Row(ResetFault) == 1) {
            SetRow(Fault, 0);
            SetRow(ChargeState, 0);
            notes(slave + "fault reset");
        }
        SetRow(ResetFault, 0);
        break;
    case StartBootloader:
        if (Row(StartBootloader) == 1) {
            SetRow(Software, 0);
            SetRow(BootloaderState, 0);
            SetRow(BlockNumber, 0);
            notes(slave + "bootloader started");
        }
        SetRow(StartBootloader, 0);
        break;
    case UpdateCommand:
        if (Row(UpdateCommand) == 1) {
            image.clear();
            SetRow(BootloaderState, 1);
            SetRow(FirmwareState, 2); // the installed firmware is being replaced
            SetRow(BlockNumber, 0);
            notes(slave + "firmware update begun");
        } else if (Row(UpdateCommand) == 2) {
            if (Row(BootloaderState) == 1 && !image.empty() && rejectImage) {
                notes(slave + "firmware image of " + std::to_string(image.size()) + " bytes received, found faulty");
            } else if (Row(BootloaderState) == 1 && !image.empty()) {
                SetRow(FirmwareState, 1);
                if (updatedVersion >= 0)
                    SetRow(Version, static_cast<uint16_t>(updatedVersion));
                notes(slave + "firmware image of " + std::to_string(image.size()) + " bytes received");
                imageSink(image);
            }
            SetRow(BootloaderState, 0);
            if (Row(FirmwareState) == 1) {
                SetRow(Software, 1);
                notes(slave + "firmware started");
            } else {
                notes(slave + "no valid firmware, staying in the bootloader");
            }
        }
        SetRow(UpdateCommand, 0);
        break;
    case Block: {
        const RegisterEntry& block = RegisterTable()[Block];
        image.insert(image.end(), memory.begin() + block.address, memory.begin() + block.address + block.size);
        if (!frozenBlockNumber)
            SetRow(BlockNumber, static_cast<uint16_t>(image.size() / block.size));
        break;
    }
    default:
        break;
    }
}
