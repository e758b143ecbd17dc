#include "AccessPolicy.h"

#include "IpNetwork.h"
#include "ModbusPdu.h"
#include "Register.h"

namespace {

// The controller's command rows: writes to them are for service only.
struct RowSpan {
    int first;
    int last;
};
constexpr RowSpan kCommandRows[] = {{41, 46}, {70, 74}};

constexpr size_t kReadWriteStartAt = 5; // in a function 23 PDU: the write part's start and quantity
constexpr size_t kReadWriteQuantityAt = 7;
constexpr size_t kMeiTypeAt = 1;

// The controller counts its addresses in bytes: a register written at `start` covers two of them,
// as TRegister's rows do (a row of `size` bytes is `size / 2` registers).
constexpr uint32_t kAddressesPerRegister = 2;

bool TouchesCommandRows(uint16_t start, uint16_t quantity)
{
    const uint32_t end = uint32_t{start} + kAddressesPerRegister * quantity;
    for (const RowSpan& span : kCommandRows) {
        for (int row = span.first; row <= span.last; ++row) {
            if (start < TRegister::EndAddressOf(row) && TRegister::AddressOf(row) < end)
                return true;
        }
    }
    return false;
}

bool IsReadFunction(const ByteArray& pdu)
{
    const uint8_t function = pdu[0];
    if (IsRead(function))
        return true;
    return function == kEncapsulatedInterface && pdu.size() > kMeiTypeAt
        && pdu[kMeiTypeAt] == kReadDeviceIdentification;
}

bool IsWrite(uint8_t function)
{
    return IsSingleWrite(function) || IsMultipleWrite(function) || function == kReadWriteMultipleRegisters;
}

} // namespace

TAccessPolicy::TAccessPolicy(std::vector<ClientRule> clientRules)
    : rules(std::move(clientRules))
{ }

std::optional<ClientGrant> TAccessPolicy::Admit(const IpNetwork& address) const
{
    const ClientRule* best = nullptr;
    for (const ClientRule& rule : rules) {
        if (InNetwork(address, rule.network) && (best == nullptr || rule.network.prefix > best->network.prefix))
            best = &rule;
    }
    if (best != nullptr)
        return ClientGrant{best->role, best->priority};
    if (IsLoopback(address))
        return ClientGrant{ServeRole::Service, ServePriority::Normal};
    return std::nullopt;
}

bool TAccessPolicy::Permits(ServeRole role, const ByteArray& pdu, std::string& reason)
{
    if (pdu.empty()) {
        reason = "empty request";
        return false;
    }
    if (role == ServeRole::Service || IsReadFunction(pdu))
        return true;
    const uint8_t function = pdu[0];
    if (role == ServeRole::Read || !IsWrite(function)) {
        reason = std::string("role ") + RoleName(role) + " may not use function " + std::to_string(function);
        return false;
    }
    uint16_t start = 0;
    uint16_t quantity = 0;
    if (function == kWriteSingleRegister && pdu.size() >= kAddressedPduSize) {
        start = PduWord(pdu.data(), kStartAt - kFunctionAt);
        quantity = 1;
    } else if (function == kWriteMultipleRegisters && pdu.size() >= kAddressedPduSize) {
        start = PduWord(pdu.data(), kStartAt - kFunctionAt);
        quantity = PduWord(pdu.data(), kQuantityAt - kFunctionAt);
    } else if (function == kReadWriteMultipleRegisters && pdu.size() >= kReadWriteQuantityAt + 2) {
        start = PduWord(pdu.data(), kReadWriteStartAt);
        quantity = PduWord(pdu.data(), kReadWriteQuantityAt);
    } else {
        return true; // coils are no command rows
    }
    if (TouchesCommandRows(start, quantity)) {
        reason = "command rows are for service";
        return false;
    }
    return true;
}
