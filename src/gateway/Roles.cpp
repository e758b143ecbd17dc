#include "Roles.h"

#include <algorithm>
#include <sstream>

#include "ModbusPdu.h"
#include "Register.h"
#include "Text.h"

namespace {

constexpr const char* kContext = "TRoles";
constexpr const char* kRead = "read";
constexpr const char* kOperate = "operate";
constexpr const char* kService = "service";
constexpr const char* kRefuse = "refuse";
constexpr size_t kMaxRoleName = 64;

// The rows that command the controller or carry its firmware: operate may read them, never write them.
constexpr int kCommandRows[][2] = {{41, 46}, {70, 74}};

// An inclusive span of controller addresses a request touches (they count bytes: a register spans two).
struct Span {
    uint32_t first;
    uint32_t last;
};

std::string Say(const char* text, std::initializer_list<std::string> values)
{
    return FillText(TrText(kContext, text), values);
}

bool IsBuiltIn(const std::string& role)
{
    return role == kRead || role == kOperate || role == kService;
}

bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxRoleName)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == '.';
    });
}

bool ParseNumber(const std::string& text, uint32_t limit, uint32_t& value)
{
    if (text.empty() || text.size() > 5
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = static_cast<uint32_t>(std::stoul(text));
    return value <= limit;
}

// "1-4,43" into ranges no wider than 0..limit; false on anything else.
bool ParseRanges(const std::string& text, uint32_t limit, std::vector<TRoles::Range>& ranges)
{
    std::vector<TRoles::Range> parsed;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        const size_t dash = item.find('-');
        TRoles::Range range;
        if (dash == std::string::npos) {
            if (!ParseNumber(item, limit, range.first))
                return false;
            range.last = range.first;
        } else if (!ParseNumber(item.substr(0, dash), limit, range.first)
            || !ParseNumber(item.substr(dash + 1), limit, range.last) || range.last < range.first) {
            return false;
        }
        parsed.push_back(range);
    }
    if (parsed.empty() || text.back() == ',')
        return false;
    ranges = std::move(parsed);
    return true;
}

bool InRanges(const std::vector<TRoles::Range>& ranges, uint32_t value)
{
    return std::any_of(
        ranges.begin(), ranges.end(), [value](const TRoles::Range& r) { return value >= r.first && value <= r.last; });
}

// Whether the ranges together cover every address of the span.
bool Covers(const std::vector<TRoles::Range>& ranges, Span span)
{
    uint32_t next = span.first;
    bool grown = true;
    while (grown) {
        grown = false;
        for (const TRoles::Range& r : ranges) {
            if (r.first <= next && r.last >= next) {
                if (r.last >= span.last)
                    return true;
                next = r.last + 1;
                grown = true;
            }
        }
    }
    return false;
}

// What a request touches: its addresses, and the part of them it writes. False when the PDU is
// too short for its function; `known` false for a function whose addresses no rule here reads.
struct Touch {
    bool known = false;
    std::vector<Span> reads;
    std::vector<Span> writes;
};

Span RegisterSpan(uint16_t start, uint16_t quantity)
{
    return {start, start + 2u * quantity - 1u};
}

bool TouchOf(const uint8_t* pdu, size_t size, Touch& touch)
{
    // Offsets in the PDU, which starts at the function code.
    constexpr size_t kAt = kFunctionAt;
    const uint8_t function = pdu[0];
    if (function == kEncapsulatedInterface) {
        touch.known = true;
        return true;
    }
    if (IsRead(function) || IsSingleWrite(function) || IsMultipleWrite(function)) {
        if (size < kAddressedPduSize)
            return false;
        const uint16_t start = PduWord(pdu, kStartAt - kAt);
        const uint16_t value = PduWord(pdu, kQuantityAt - kAt);
        touch.known = true;
        const bool bits = IsBitRead(function) || function == kWriteSingleCoil || function == kWriteMultipleCoils;
        Span span{};
        if (IsSingleWrite(function))
            span = bits ? Span{start, start} : RegisterSpan(start, 1);
        else if (value == 0)
            return false;
        else
            span = bits ? Span{start, start + uint32_t{value} - 1u} : RegisterSpan(start, value);
        (IsRead(function) ? touch.reads : touch.writes).push_back(span);
        return true;
    }
    if (function == kReadWriteMultipleRegisters) {
        constexpr size_t kWriteStartAt = 5;
        constexpr size_t kWriteQuantityAt = 7;
        constexpr size_t kHeaderSize = 10;
        if (size < kHeaderSize)
            return false;
        const uint16_t readQuantity = PduWord(pdu, kQuantityAt - kAt);
        const uint16_t writeQuantity = PduWord(pdu, kWriteQuantityAt);
        if (readQuantity == 0 || writeQuantity == 0)
            return false;
        touch.known = true;
        touch.reads.push_back(RegisterSpan(PduWord(pdu, kStartAt - kAt), readQuantity));
        touch.writes.push_back(RegisterSpan(PduWord(pdu, kWriteStartAt), writeQuantity));
        return true;
    }
    return true;
}

bool IsRegisterWrite(uint8_t function)
{
    return function == kWriteSingleRegister || function == kWriteMultipleRegisters
        || function == kReadWriteMultipleRegisters;
}

bool TouchesCommandRow(const std::vector<Span>& writes)
{
    for (const Span& span : writes) {
        for (const auto& rows : kCommandRows) {
            const uint32_t first = TRegister::AddressOf(rows[0]);
            const uint32_t end = TRegister::EndAddressOf(rows[1]); // one past the last address
            if (span.first < end && span.last >= first)
                return true;
        }
    }
    return false;
}

bool IsReadFunction(const uint8_t* pdu)
{
    return IsRead(pdu[0]) || pdu[0] == kEncapsulatedInterface;
}

bool IsOperateFunction(uint8_t function)
{
    return IsSingleWrite(function) || IsMultipleWrite(function) || function == kReadWriteMultipleRegisters;
}

} // namespace

TRoles::TRoles() = default;

bool TRoles::AddRole(const std::string& line, std::string& fault)
{
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (!ValidName(name)) {
        fault = Say(
            KMM_TEXT("TRoles", "role: „%1“ ist kein Rollenname (Buchstaben, Ziffern, _ - ., bis 64 Zeichen)."), {name});
        return false;
    }
    if (configured.count(name) != 0) {
        fault = Say(KMM_TEXT("TRoles", "role: die Rolle „%1“ ist doppelt festgelegt."), {name});
        return false;
    }
    if (name == kService || name == kRefuse) {
        fault = Say(KMM_TEXT("TRoles", "role: „%1“ lässt sich nicht einschränken."), {name});
        return false;
    }
    Rule rule;
    rule.functions = {{kReadCoils, kReadInputRegisters}, {kEncapsulatedInterface, kEncapsulatedInterface}};
    if (IsBuiltIn(name))
        rule.functions = {{0, 255}};
    rule.units = {{0, 255}};
    rule.addresses = {{0, 0xFFFF}};
    std::string setting;
    while (words >> setting) {
        const size_t equals = setting.find('=');
        const std::string key = setting.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : setting.substr(equals + 1);
        struct Field {
            const char* key;
            std::vector<Range>* ranges;
            uint32_t limit;
        };
        const Field fields[] = {
            {"functions", &rule.functions, 127}, {"units", &rule.units, 255}, {"addresses", &rule.addresses, 0xFFFF}};
        const Field* field
            = std::find_if(std::begin(fields), std::end(fields), [&key](const Field& f) { return key == f.key; });
        if (field == std::end(fields) || equals == std::string::npos) {
            fault = Say(KMM_TEXT("TRoles", "role %1: „%2“ ist unbekannt (erlaubt: functions=, units=, addresses=)."),
                {name, setting});
            return false;
        }
        if (!ParseRanges(value, field->limit, *field->ranges)) {
            fault = Say(KMM_TEXT("TRoles",
                            "role %1: „%2“ ist keine Liste von Zahlen oder Bereichen von 0 bis %3 (etwa 1-4,43)."),
                {name, setting, std::to_string(field->limit)});
            return false;
        }
    }
    configured[name] = std::move(rule);
    return true;
}

bool TRoles::AddRoleMap(const std::string& line, std::string& fault)
{
    std::istringstream words(line);
    std::string certificateRole;
    std::string role;
    std::string rest;
    words >> certificateRole >> role;
    if (!ValidName(certificateRole) || !ValidName(role) || (words >> rest)) {
        fault = Say(KMM_TEXT("TRoles", "role-map: „%1“ ist nicht „ZERTIFIKATSROLLE ROLLE“."), {line});
        return false;
    }
    if (maps.count(certificateRole) != 0) {
        fault = Say(KMM_TEXT("TRoles", "role-map: „%1“ ist doppelt zugeordnet."), {certificateRole});
        return false;
    }
    maps[certificateRole] = role;
    return true;
}

bool TRoles::SetNoRole(const std::string& value, std::string& fault)
{
    if (!ValidName(value)) {
        fault = Say(KMM_TEXT("TRoles", "tls-no-role: „%1“ ist weder refuse noch ein Rollenname."), {value});
        return false;
    }
    noRole = value == kRefuse ? std::string() : value;
    return true;
}

bool TRoles::CheckNames(std::vector<std::string>& faults) const
{
    const size_t before = faults.size();
    for (const auto& [certificateRole, role] : maps) {
        if (!IsKnown(role))
            faults.push_back(
                Say(KMM_TEXT("TRoles", "role-map %1: die Rolle „%2“ ist unbekannt."), {certificateRole, role}));
    }
    if (!noRole.empty() && !IsKnown(noRole))
        faults.push_back(Say(KMM_TEXT("TRoles", "tls-no-role: die Rolle „%1“ ist unbekannt."), {noRole}));
    return faults.size() == before;
}

bool TRoles::IsKnown(const std::string& role) const
{
    return IsBuiltIn(role) || configured.count(role) != 0;
}

bool TRoles::RoleOfCertificate(const std::string& certificateRole, std::string& role, std::string& reason) const
{
    if (certificateRole.empty()) {
        if (noRole.empty()) {
            reason = "certificate without a role";
            return false;
        }
        role = noRole;
        return true;
    }
    const auto mapped = maps.find(certificateRole);
    const std::string granted = mapped != maps.end() ? mapped->second : certificateRole;
    if (!IsKnown(granted)) {
        reason = "unknown role \"" + certificateRole + "\" in the certificate";
        return false;
    }
    role = granted;
    return true;
}

bool TRoles::Allows(const std::string& role, uint8_t unit, const uint8_t* pdu, size_t size, std::string& reason) const
{
    if (size == 0) {
        reason = "empty request";
        return false;
    }
    const uint8_t function = pdu[0];
    const std::string mayNotUse = "role " + role + " may not use function ";
    const bool builtIn = IsBuiltIn(role);
    const auto rule = configured.find(role);
    if (!builtIn && rule == configured.end()) {
        reason = "unknown role " + role;
        return false;
    }
    if (role == kService)
        return true;
    Touch touch;
    if (!TouchOf(pdu, size, touch)) {
        reason = "function " + std::to_string(function) + " incomplete";
        return false;
    }
    const bool mei14 = function != kEncapsulatedInterface || (size > 1 && pdu[1] == kReadDeviceIdentification);
    if (!mei14) {
        reason = mayNotUse + "43/" + std::to_string(size > 1 ? pdu[1] : 0);
        return false;
    }
    if (builtIn) {
        const bool allowed = IsReadFunction(pdu) || (role == kOperate && IsOperateFunction(function));
        if (!allowed) {
            reason = mayNotUse + std::to_string(function);
            return false;
        }
        if (role == kOperate && IsRegisterWrite(function) && TouchesCommandRow(touch.writes)) {
            reason = "command rows are for service";
            return false;
        }
    }
    if (rule == configured.end())
        return true;
    if (!InRanges(rule->second.functions, function)) {
        reason = mayNotUse + std::to_string(function);
        return false;
    }
    if (!InRanges(rule->second.units, unit)) {
        reason = "role " + role + " may not address unit " + std::to_string(unit);
        return false;
    }
    const bool everywhere = Covers(rule->second.addresses, {0, 0xFFFF});
    if (!everywhere && !touch.known) {
        reason
            = "role " + role + " has address rules, and function " + std::to_string(function) + " no known addresses";
        return false;
    }
    for (const std::vector<Span>* spans : {&touch.reads, &touch.writes}) {
        for (const Span& span : *spans) {
            if (!Covers(rule->second.addresses, span)) {
                reason = "role " + role + " may not address " + std::to_string(span.first) + " to "
                    + std::to_string(span.last);
                return false;
            }
        }
    }
    return true;
}
