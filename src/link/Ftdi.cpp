/*
 * Operates one serial adapter through the driver interface, holding at most one open handle. Open
 * must succeed before settings, reads, writes or purges can work. A failing driver call ends in
 * Fail, which logs it, keeps the first failure text and closes the handle, so later operations
 * stop at their IsOpen test until Open is called again.
 */
#include "Ftdi.h"

#include <algorithm>

#include "Text.h"

namespace {
constexpr size_t kSerialBufferSize = 64; // at most 63 characters reach the driver, always terminated

// The serial number field of one node: up to the first zero byte, at most 16 bytes.
std::string SerialText(const uint8_t* node)
{
    const uint8_t* field = node + IFtdiDriver::kNodeSerialOffset;
    // A field filled to its last byte has no zero; the search then stops at the field's end and
    // all 16 bytes are taken.
    const uint8_t* end = std::find(field, field + IFtdiDriver::kNodeSerialLength, 0);
    return std::string(field, end);
}

std::string DescriptionText(const uint8_t* node)
{
    const uint8_t* field = node + IFtdiDriver::kNodeDescriptionOffset;
    return std::string(field, std::find(field, field + IFtdiDriver::kNodeDescriptionLength, 0));
}
} // namespace

TFtdi::TFtdi(TLog& log, IFtdiDriver& driver)
    : log(log)
    , driver(driver)
{ }

TFtdi::~TFtdi()
{
    Close();
}

void TFtdi::Enumerate(std::vector<std::string>& list, std::vector<std::string>* details)
{
    uint32_t count = 0;
    if (driver.CreateDeviceInfoList(count) != IFtdiDriver::kOk) {
        // Fail also closes an adapter that is open at this moment, so a failed listing ends a
        // running connection.
        Fail("EnumerateDevices FT_CreateDeviceInfoList");
        return;
    }
    if (count == 0)
        return;
    // GetDeviceInfoList takes count by reference and may change it, so the size of the block is
    // kept separately.
    const uint32_t allocated = count;
    // The block starts zeroed, so a node the driver leaves unfilled yields an empty serial number
    // and is skipped below.
    nodes = std::make_unique<uint8_t[]>(static_cast<size_t>(allocated) * IFtdiDriver::kNodeSize);
    if (driver.GetDeviceInfoList(nodes.get(), count) != IFtdiDriver::kOk) {
        Fail("EnumerateDevices FT_GetDeviceInfoList");
        return;
    }
    // A driver that reports more nodes than the block holds must not make us read past it.
    const uint32_t filled = std::min(count, allocated);
    for (uint32_t i = 0; i < filled; ++i) {
        const uint8_t* node = nodes.get() + static_cast<size_t>(i) * IFtdiDriver::kNodeSize;
        const std::string serial = SerialText(node);
        // Skipped before either list grows, which keeps list and details in step.
        if (serial.empty() || serial == "(null)")
            continue;
        list.push_back(serial);
        if (details)
            details->push_back(DescriptionText(node));
    }
}

bool TFtdi::Open(const std::string& serial)
{
    // Gives back the previous handle before a new one replaces it; if opening then fails, no
    // adapter is open.
    Close();
    char text[kSerialBufferSize] = {};
    serial.copy(text, std::min(serial.size(), kSerialBufferSize - 1)); // the rest stays 0
    IFtdiDriver::Handle opened = 0;
    // A driver that reports success without a handle has opened nothing.
    if (driver.OpenEx(text, IFtdiDriver::kOpenBySerialNumber, opened) != IFtdiDriver::kOk || opened == 0) {
        Fail("Connect FT_OpenEx");
        return false;
    }
    // Stored before the purge, so that Fail can close the new handle when the purge fails.
    handle = opened;
    if (driver.Purge(handle, IFtdiDriver::kPurgeRxTx) != IFtdiDriver::kOk) {
        Fail("Connect FT_Purge");
        return false;
    }
    return true;
}

void TFtdi::Close()
{
    if (handle == 0)
        return;
    driver.Close(handle);
    // 0 marks the adapter as closed, so a second Close, or the destructor after it, does not reach
    // the driver.
    handle = 0;
}

bool TFtdi::IsOpen() const
{
    return handle != 0;
}

bool TFtdi::Purge()
{
    // Callers purge only an open adapter; a closed one has nothing to purge and nothing to report.
    if (!IsOpen())
        return false;
    if (driver.Purge(handle, IFtdiDriver::kPurgeRxTx) != IFtdiDriver::kOk) {
        Fail("Purge FT_Purge");
        return false;
    }
    return true;
}

void TFtdi::DefaultSettings(SerialSettings& settings) const
{
    settings = SerialSettings{};
}

// Applies baud rate, data format and flow control in turn. A failure at any step closes the
// adapter, so it never stays open with only part of the settings applied.
bool TFtdi::ApplySettings(const SerialSettings& settings)
{
    if (!IsOpen())
        return false;
    if (driver.SetBaudRate(handle, settings.baudRate) != IFtdiDriver::kOk) {
        Fail("SetSettings FT_SetBaudRate");
        return false;
    }
    if (driver.SetDataCharacteristics(handle, settings.wordLength, settings.stopBits, settings.parity)
        != IFtdiDriver::kOk) {
        Fail("SetSettings FT_SetDataCharacteristics");
        return false;
    }
    if (driver.SetFlowControl(handle, settings.flowControl, 0, 0) != IFtdiDriver::kOk) {
        Fail("SetSettings FT_SetFlowControl");
        return false;
    }
    return true;
}

bool TFtdi::RxCount(uint32_t& count)
{
    if (!IsOpen())
        return false;
    // A local variable receives the driver's number, so count stays untouched on failure.
    uint32_t waiting = 0;
    if (driver.GetQueueStatus(handle, waiting) != IFtdiDriver::kOk) {
        Fail("RecvBufCount FT_GetQueueStatus");
        return false;
    }
    count = waiting;
    return true;
}

bool TFtdi::Read(uint8_t* buffer, uint32_t n)
{
    if (!IsOpen())
        return false;
    uint32_t waiting = 0;
    if (!RxCount(waiting)) {
        // RxCount has already called Fail by now; this adds a second log line, while the recorded
        // failure text stays the earlier one.
        Fail("Read RecvBufCount");
        return false;
    }
    // Asking for more than is waiting is an error that closes the adapter, not a wait: with 5
    // bytes waiting, n = 8 fails. Callers should ask RxCount first.
    if (n > waiting) {
        Fail(TrText("TFtdi", "Read Buffer zu leer"));
        return false;
    }
    uint32_t read = 0;
    // A short read counts as a failure even when the driver reports success.
    if (driver.Read(handle, buffer, n, read) != IFtdiDriver::kOk || read != n) {
        Fail("Read FT_Read");
        return false;
    }
    return true;
}

bool TFtdi::Write(const uint8_t* buffer, uint32_t n)
{
    if (!IsOpen())
        return false;
    uint32_t written = 0;
    // A partial write is a failure too, so true means the driver accepted all n bytes.
    if (driver.Write(handle, buffer, n, written) != IFtdiDriver::kOk || written != n) {
        Fail("Send FT_Write");
        return false;
    }
    return true;
}

void TFtdi::Fail(const std::string& message)
{
    const std::string text = "ERR: " + message;
    log.Write(kLogAdapter, text);
    if (failure.empty())
        failure = text;
    // Comes last and does not call Fail itself, so a failure cannot recurse.
    Close();
}
