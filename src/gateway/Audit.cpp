#include "Audit.h"

#include <cstdio>

#include "Clock.h"
#include "ModbusPdu.h"

namespace {

constexpr size_t kMultipleDataAt = 6; // in a 15 or 16 PDU: the values behind the byte count
constexpr size_t kReadWriteStartAt = 5;
constexpr size_t kReadWriteQuantityAt = 7;
constexpr size_t kReadWriteDataAt = 10;
constexpr size_t kPduAddressAt = kStartAt - kFunctionAt;
constexpr size_t kPduQuantityAt = kQuantityAt - kFunctionAt;
constexpr size_t kPduValueAt = kSingleValueAt - kFunctionAt;

std::string HexWord(uint16_t word)
{
    char text[5];
    std::snprintf(text, sizeof text, "%04X", word);
    return text;
}

std::string Words(const ByteArray& pdu, size_t at, size_t count)
{
    std::string out;
    for (size_t k = 0; k < count && at + 2 * k + 1 < pdu.size(); ++k) {
        if (!out.empty())
            out += ' ';
        out += HexWord(PduWord(pdu.data(), at + 2 * k));
    }
    return out;
}

std::string Bits(const ByteArray& pdu, size_t at, size_t count)
{
    std::string out;
    for (size_t k = 0; k < count && at + k / 8 < pdu.size(); ++k)
        out += ((pdu[at + k / 8] >> (k % 8)) & 1) != 0 ? '1' : '0';
    return out;
}

// Address, count and values of a request, as far as it holds them.
void Fields(const ByteArray& pdu, uint16_t& address, uint16_t& count, std::string& values)
{
    const uint8_t function = pdu.empty() ? 0 : pdu[0];
    if (pdu.size() < kAddressedPduSize)
        return;
    address = PduWord(pdu.data(), kPduAddressAt);
    count = PduWord(pdu.data(), kPduQuantityAt);
    if (function == kWriteSingleCoil) {
        count = 1;
        values = PduWord(pdu.data(), kPduValueAt) == kCoilOn ? "1" : "0";
    } else if (function == kWriteSingleRegister) {
        count = 1;
        values = HexWord(PduWord(pdu.data(), kPduValueAt));
    } else if (function == kWriteMultipleCoils) {
        values = Bits(pdu, kMultipleDataAt, count);
    } else if (function == kWriteMultipleRegisters) {
        values = Words(pdu, kMultipleDataAt, count);
    } else if (function == kReadWriteMultipleRegisters && pdu.size() >= kReadWriteQuantityAt + 2) {
        address = PduWord(pdu.data(), kReadWriteStartAt);
        count = PduWord(pdu.data(), kReadWriteQuantityAt);
        values = Words(pdu, kReadWriteDataAt, count);
    } else if (!IsRead(function)) {
        address = 0;
        count = 0;
    }
}

} // namespace

TAudit::TAudit(Sink sink, WallClock clock)
    : sink(std::move(sink))
    , clock(std::move(clock))
{ }

bool TAudit::Audited(uint8_t function)
{
    return IsSingleWrite(function) || IsMultipleWrite(function) || function == kReadWriteMultipleRegisters;
}

void TAudit::Record(const std::string& client, ServeRole role, uint8_t unit, const ByteArray& pdu,
    const std::string& outcome, bool refused)
{
    Record(client, ClientGrant{role, ServePriority::Normal, {}, {}}, unit, pdu, outcome, refused);
}

void TAudit::Record(const std::string& client, const ClientGrant& grant, uint8_t unit, const ByteArray& pdu,
    const std::string& outcome, bool refused)
{
    if (onOutcome)
        onOutcome(client, RoleName(grant.role), outcome, refused);
    if (!refused && (pdu.empty() || !Audited(pdu[0]))) {
        ++reads;
        return;
    }
    ++lines;
    if (sink)
        sink(Line(clock(), client, grant.roleName.empty() ? RoleName(grant.role) : grant.roleName, unit, pdu, outcome));
}

void TAudit::RecordConnect(const std::string& client, const std::string& reason)
{
    if (onOutcome)
        onOutcome(client, "none", "refused: " + reason, true);
    ++lines;
    if (sink)
        sink(IsoTimeUtc(clock()) + '\t' + client + "\t-\t-\t-\t-\t-\t-\trefused: " + reason);
}

std::string TAudit::ExceptionOutcome(uint8_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "exception %02X", code);
    return text;
}

std::string TAudit::Line(int64_t timeMs, const std::string& client, ServeRole role, uint8_t unit, const ByteArray& pdu,
    const std::string& outcome)
{
    return Line(timeMs, client, std::string(RoleName(role)), unit, pdu, outcome);
}

std::string TAudit::Line(int64_t timeMs, const std::string& client, const std::string& role, uint8_t unit,
    const ByteArray& pdu, const std::string& outcome)
{
    uint16_t address = 0;
    uint16_t count = 0;
    std::string values;
    Fields(pdu, address, count, values);
    const char tab = '\t';
    std::string line = IsoTimeUtc(timeMs);
    line += tab + client + tab + role + tab + std::to_string(unit) + tab + std::to_string(pdu.empty() ? 0 : pdu[0])
        + tab + std::to_string(address) + tab + std::to_string(count) + tab + (values.empty() ? "-" : values) + tab
        + outcome;
    return line;
}
