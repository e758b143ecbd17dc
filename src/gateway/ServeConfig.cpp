#include "ServeConfig.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "FilePath.h"
#include "IpNetwork.h"
#include "MetricsPoll.h"
#include "Roles.h"
#include "Text.h"
#include "TlsFiles.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Limits of the numbers a setting takes.
constexpr uint32_t kMaxConnectionsLimit = 1000;
constexpr uint32_t kMaxQueue = 256;
constexpr uint32_t kMaxWaitLimitMs = 60000;
constexpr uint32_t kMaxReadRetries = 5;
constexpr uint32_t kMaxRs485DelayMs = 1000;

using Apply = bool (*)(ServeSettings& settings, const std::string& value, const std::string& shown, std::string& fault);

struct Setting {
    const char* name;
    bool repeatable;
    Apply apply;
};

bool ParseNumber(const std::string& value, const std::string& shown, uint32_t least, uint32_t most, uint32_t& out,
    std::string& fault)
{
    uint64_t parsed = 0;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, parsed);
    if (value.empty() || result.ec != std::errc() || result.ptr != end || parsed < least || parsed > most) {
        fault = FillText(TrText("TServeConfig", "Ungültiger Wert \"%1\" für %2 (%3 bis %4)."),
            {value, shown, std::to_string(least), std::to_string(most)});
        return false;
    }
    out = static_cast<uint32_t>(parsed);
    return true;
}

bool ParseFlag(const std::string& value, const std::string& shown, bool& out, std::string& fault)
{
    static const char* const kYes[] = {"yes", "true", "on", "1"};
    static const char* const kNo[] = {"no", "false", "off", "0"};
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (std::find(std::begin(kYes), std::end(kYes), lower) != std::end(kYes)) {
        out = true;
        return true;
    }
    if (std::find(std::begin(kNo), std::end(kNo), lower) != std::end(kNo)) {
        out = false;
        return true;
    }
    fault = FillText(TrText("TServeConfig", "Ungültiger Wert \"%1\" für %2 (yes oder no)."), {value, shown});
    return false;
}

// An endpoint to listen on: a numeric address, since a name could stand for any interface.
bool ParseListenEndpoint(const std::string& value, const std::string& shown, ServeEndpoint& out, std::string& fault)
{
    ServeEndpoint endpoint;
    IpNetwork address;
    if (!ParseEndpoint(value, endpoint) || !ParseIpNetwork(endpoint.host, address)) {
        fault = FillText(TrText("TServeConfig",
                             "Ungültige Adresse \"%1\" für %2 (IP-ADRESSE:PORT, z. B. 127.0.0.1:502 oder [::1]:502)."),
            {value, shown});
        return false;
    }
    out = endpoint;
    return true;
}

bool ParseRemoteEndpoint(const std::string& value, const std::string& shown, ServeEndpoint& out, std::string& fault)
{
    ServeEndpoint endpoint;
    const bool nameOk = std::all_of(value.begin(), value.end(),
        [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'; });
    if (!nameOk || !ParseEndpoint(value, endpoint)) {
        fault
            = FillText(TrText("TServeConfig", "Ungültige Adresse \"%1\" für %2 (HOST:PORT, z. B. 192.168.1.30:4001)."),
                {value, shown});
        return false;
    }
    out = endpoint;
    return true;
}

// A TLS front without a port listens on Modbus/TCP Security's own.
std::string WithTlsPort(const std::string& value)
{
    const bool hasPort = !value.empty() && value.back() != ']' && value.find(':') != std::string::npos;
    return hasPort ? value : value + ":" + std::to_string(ServeSettings::kModbusTlsPort);
}

bool Keep(std::string& field, const std::string& value)
{
    field = value;
    return true;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string::npos)
            break;
        const std::size_t end = text.find_first_of(" \t", start);
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? text.size() : end;
    }
    return words;
}

bool ParseClient(const std::string& value, const std::string& shown, ClientRule& out, std::string& fault)
{
    static const ServeRole kRoles[] = {ServeRole::Read, ServeRole::Operate, ServeRole::Service};
    static const ServePriority kPriorities[] = {ServePriority::High, ServePriority::Normal, ServePriority::Low};
    const std::vector<std::string> words = Words(value);
    if (words.size() < 2 || words.size() > 3) {
        fault = FillText(TrText("TServeConfig", "Ungültige Angabe \"%1\" für %2 (ADRESSE[/PRÄFIX] ROLLE [PRIORITÄT])."),
            {value, shown});
        return false;
    }
    ClientRule rule;
    rule.written = words[0];
    if (!ParseIpNetwork(words[0], rule.network)) {
        fault = FillText(TrText("TServeConfig",
                             "Ungültige Adresse \"%1\" für %2 (IPv4 oder IPv6, Präfix bis 32 bzw. 128, z. B. "
                             "192.168.1.0/24)."),
            {words[0], shown});
        return false;
    }
    const auto role
        = std::find_if(std::begin(kRoles), std::end(kRoles), [&](ServeRole r) { return words[1] == RoleName(r); });
    if (role == std::end(kRoles)) {
        fault = FillText(
            TrText("TServeConfig", "Unbekannte Rolle \"%1\" für %2 (read, operate oder service)."), {words[1], shown});
        return false;
    }
    rule.role = *role;
    if (words.size() == 3) {
        const auto priority = std::find_if(std::begin(kPriorities), std::end(kPriorities),
            [&](ServePriority p) { return words[2] == PriorityName(p); });
        if (priority == std::end(kPriorities)) {
            fault = FillText(TrText("TServeConfig", "Unbekannte Priorität \"%1\" für %2 (high, normal oder low)."),
                {words[2], shown});
            return false;
        }
        rule.priority = *priority;
    }
    out = rule;
    return true;
}

std::string LineSpeedList()
{
    std::string list;
    for (const LineSpeed& speed : kLineSpeeds)
        list += (list.empty() ? "" : " ") + std::to_string(speed.baudRate);
    return list;
}

// kmm's names of the line formats, and the plain words for the parity of the one-stop-bit ones.
int LineFormatOf(const std::string& value)
{
    static const struct {
        const char* word;
        const char* format;
    } kWords[] = {{"none", "8N1"}, {"even", "8E1"}, {"odd", "8O1"}};
    std::string upper = value;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    for (const auto& word : kWords) {
        std::string w = word.word;
        std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (w == upper)
            upper = word.format;
    }
    for (int k = 0; k < kLineFormatCount; ++k) {
        if (upper == kLineFormats[k].name)
            return k;
    }
    return -1;
}

std::string LineFormatList()
{
    std::string list;
    for (const LineFormat& format : kLineFormats)
        list += std::string(list.empty() ? "" : ", ") + format.name;
    return list + ", none, even, odd";
}

const Setting kSettings[] = {
    {"port", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string&) {
            s.port = v;
            return true;
        }},
    {"baud", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            for (int k = 0; k < kLineSpeedCount; ++k) {
                if (v == std::to_string(kLineSpeeds[k].baudRate)) {
                    s.lineSpeed = k;
                    return true;
                }
            }
            fault = FillText(
                TrText("TServeConfig", "Ungültige Baudrate \"%1\" für %2 (%3)."), {v, shown, LineSpeedList()});
            return false;
        }},
    {"parity", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            const int format = LineFormatOf(v);
            if (format < 0) {
                fault = FillText(
                    TrText("TServeConfig", "Ungültiges Format \"%1\" für %2 (%3)."), {v, shown, LineFormatList()});
                return false;
            }
            s.lineFormat = format;
            return true;
        }},
    {"rs485", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            return ParseFlag(v, shown, s.rs485, fault);
        }},
    {"rs485-delay-before-ms", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            return ParseNumber(v, shown, 0, kMaxRs485DelayMs, s.rs485DelayBeforeMs, fault);
        }},
    {"rs485-delay-after-ms", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            return ParseNumber(v, shown, 0, kMaxRs485DelayMs, s.rs485DelayAfterMs, fault);
        }},
    {"rtu-tcp", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            ServeEndpoint endpoint;
            if (!ParseRemoteEndpoint(v, shown, endpoint, fault))
                return false;
            s.rtuTcp = endpoint;
            return true;
        }},
    {"listen", true,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            ServeEndpoint endpoint;
            if (!ParseListenEndpoint(v, shown, endpoint, fault))
                return false;
            s.listen.push_back(endpoint);
            return true;
        }},
    {"rtu-listen", true,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            ServeEndpoint endpoint;
            if (!ParseListenEndpoint(v, shown, endpoint, fault))
                return false;
            s.rtuListen.push_back(endpoint);
            return true;
        }},
    {"monitor", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            ServeEndpoint endpoint;
            if (!ParseListenEndpoint(v, shown, endpoint, fault))
                return false;
            s.monitor = endpoint;
            return true;
        }},
    {"max-connections", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            return ParseNumber(v, shown, 1, kMaxConnectionsLimit, s.maxConnections, fault);
        }},
    {"queue", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            return ParseNumber(v, shown, 1, kMaxQueue, s.queue, fault);
        }},
    {"max-wait-ms", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            return ParseNumber(v, shown, 1, kMaxWaitLimitMs, s.maxWaitMs, fault);
        }},
    {"read-retries", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            return ParseNumber(v, shown, 0, kMaxReadRetries, s.readRetries, fault);
        }},
    {"broadcast", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            return ParseFlag(v, shown, s.broadcast, fault);
        }},
    {"audit", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string&) {
            s.audit = v;
            return true;
        }},
    {"metrics", false,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            ServeEndpoint endpoint;
            // A port alone stays on loopback.
            const bool portOnly
                = !v.empty() && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
            if (!ParseListenEndpoint(portOnly ? "127.0.0.1:" + v : v, shown, endpoint, fault))
                return false;
            s.metrics = endpoint;
            return true;
        }},
    {"poll", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string& fault) {
            return TMetricsPoll::ParseUnits(v, s.poll, fault);
        }},
    {"poll-interval", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string& fault) {
            return TMetricsPoll::ParseInterval(v, s.pollIntervalUs, fault);
        }},
    {"client", true,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            ClientRule rule;
            if (!ParseClient(v, shown, rule, fault))
                return false;
            s.clients.push_back(rule);
            return true;
        }},
    {"tls", true,
        [](ServeSettings& s, const std::string& v, const std::string& shown, std::string& fault) {
            ServeEndpoint endpoint;
            if (!ParseListenEndpoint(WithTlsPort(v), shown, endpoint, fault))
                return false;
            s.tls.push_back(endpoint);
            return true;
        }},
    {"tls-ca", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string&) { return Keep(s.tlsCa, v); }},
    {"tls-cert", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string&) { return Keep(s.tlsCert, v); }},
    {"tls-key", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string&) { return Keep(s.tlsKey, v); }},
    {"tls-key-passphrase-file", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string&) {
            return Keep(s.tlsKeyPassphraseFile, v);
        }},
    {"role", true,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string& fault) {
            TRoles check;
            if (!check.AddRole(v, fault))
                return false;
            s.roles.push_back(v);
            return true;
        }},
    {"role-map", true,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string& fault) {
            TRoles check;
            if (!check.AddRoleMap(v, fault))
                return false;
            s.roleMaps.push_back(v);
            return true;
        }},
    {"tls-no-role", false,
        [](ServeSettings& s, const std::string& v, const std::string&, std::string& fault) {
            TRoles check;
            if (!check.SetNoRole(v, fault))
                return false;
            s.tlsNoRole = v;
            return true;
        }},
};

const Setting* Find(const std::string& name)
{
    const auto it = std::find_if(
        std::begin(kSettings), std::end(kSettings), [&](const Setting& setting) { return name == setting.name; });
    return it == std::end(kSettings) ? nullptr : &*it;
}

std::string Trim(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text)
{
    std::size_t k = 0;
    while (k < text.size()) {
        const auto c = static_cast<unsigned char>(text[k]);
        std::size_t more = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++k;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (k + more >= text.size())
            return false;
        for (std::size_t m = 1; m <= more; ++m) {
            const auto next = static_cast<unsigned char>(text[k + m]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        k += more + 1;
    }
    return true;
}

// The file named by a UTF-8 text, on every platform.
std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string EndpointText(const ServeEndpoint& endpoint)
{
    const bool v6 = endpoint.host.find(':') != std::string::npos;
    return (v6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

} // namespace

bool TServeConfig::Known(const std::string& name)
{
    return Find(name) != nullptr;
}

bool TServeConfig::Repeatable(const std::string& name)
{
    const Setting* setting = Find(name);
    return setting != nullptr && setting->repeatable;
}

void TServeConfig::Fault(const Origin& origin, const std::string& text)
{
    if (faults.size() >= kMaxFaults) {
        ++faultsLeftOut;
        return;
    }
    faults.push_back(origin.line > 0 ? origin.where + ":" + std::to_string(origin.line) + ": " + text : text);
}

void TServeConfig::ReadFile(const std::string& path)
{
    settings.config = path;
    std::FILE* file = OpenFile(PathOf(path), "rb");
    if (file == nullptr) {
        Fault({},
            FillText(TrText("TServeConfig", "Die Datei \"%1\" kann nicht gelesen werden: %2"),
                {path, std::strerror(errno)}));
        return;
    }
    std::string text(kMaxFileBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        Fault({},
            FillText(TrText("TServeConfig", "Die Datei \"%1\" kann nicht gelesen werden: %2"),
                {path, std::strerror(error)}));
        return;
    }
    if (text.size() > kMaxFileBytes) {
        Fault({},
            FillText(TrText("TServeConfig", "Die Datei \"%1\" ist größer als 1 MiB; so groß ist keine Konfiguration."),
                {path}));
        return;
    }
    ParseText(text, path);
}

void TServeConfig::ParseText(const std::string& text, const std::string& name)
{
    static const std::string kBom = "\xEF\xBB\xBF";
    std::size_t at = text.compare(0, kBom.size(), kBom) == 0 ? kBom.size() : 0;
    for (int number = 1; at < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const Origin origin{name, number};
        const std::size_t length = end - at;
        if (length > kMaxLineBytes) {
            Fault(origin,
                FillText(
                    TrText("TServeConfig", "Die Zeile ist länger als %1 Bytes."), {std::to_string(kMaxLineBytes)}));
            at = end + 1;
            continue;
        }
        std::string line = text.substr(at, length);
        at = end + 1;
        if (line.find('\0') != std::string::npos) {
            Fault(origin, TrText("TServeConfig", "Die Zeile enthält ein Nullzeichen (keine Textdatei?)."));
            continue;
        }
        if (!IsUtf8(line)) {
            Fault(origin, TrText("TServeConfig", "Die Zeile ist kein gültiges UTF-8."));
            continue;
        }
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
        if (key.empty()) {
            Fault(origin, TrText("TServeConfig", "Die Zeile hat nicht die Form NAME = WERT."));
            continue;
        }
        const Setting* setting = Find(key);
        if (setting == nullptr) {
            Fault(origin, FillText(TrText("TServeConfig", "Unbekannte Einstellung \"%1\"."), {key}));
            continue;
        }
        if (!setting->repeatable) {
            const auto seen = firstSeen.find(key);
            if (seen != firstSeen.end()) {
                Fault(origin,
                    FillText(
                        TrText("TServeConfig", "%1 steht schon in Zeile %2; die Einstellung darf nur einmal stehen."),
                        {key, std::to_string(seen->second.line)}));
                continue;
            }
            firstSeen[key] = origin;
        }
        Apply(key, Trim(line.substr(equals + 1)), origin);
    }
}

void TServeConfig::ApplyOption(const std::string& name, const std::string& value)
{
    const Origin origin{"--" + name, 0};
    if (Find(name) == nullptr) {
        Fault(origin, FillText(TrText("TServeConfig", "Unbekannte Einstellung \"%1\"."), {origin.where}));
        return;
    }
    Apply(name, Trim(value), origin);
}

void TServeConfig::Apply(const std::string& name, const std::string& value, const Origin& origin)
{
    const std::string shown = origin.line > 0 ? name : origin.where;
    if (value.empty()) {
        Fault(origin, FillText(TrText("TServeConfig", "Kein Wert für %1."), {shown}));
        return;
    }
    std::string fault;
    if (!Find(name)->apply(settings, value, shown, fault)) {
        Fault(origin, fault);
        return;
    }
    lastSet[name] = origin;
    if (Repeatable(name))
        addedAt[name].push_back(origin);
}

const ServeSettings& TServeConfig::Finish()
{
    const auto origin = [&](const std::string& name) {
        const auto it = lastSet.find(name);
        return it == lastSet.end() ? Origin{} : it->second;
    };
    const bool port = !settings.port.empty();
    const bool rtuTcp = settings.rtuTcp.has_value();
    if (port && rtuTcp) {
        const Origin later = origin("port").line > origin("rtu-tcp").line ? origin("port") : origin("rtu-tcp");
        Fault(later, TrText("TServeConfig", "port und rtu-tcp schließen einander aus: genau eine Busseite angeben."));
    } else if (!port && !rtuTcp) {
        Fault({}, TrText("TServeConfig", "Keine Busseite angegeben: port = SCHNITTSTELLE oder rtu-tcp = HOST:PORT."));
    }
    if (settings.rs485 && rtuTcp)
        Fault(origin("rs485"),
            TrText("TServeConfig", "rs485 gilt nur für eine serielle Schnittstelle (port), nicht für rtu-tcp."));

    // No two fronts on one address and port.
    struct Front {
        std::string name;
        ServeEndpoint endpoint;
        Origin origin;
    };
    std::vector<Front> fronts;
    const auto add = [&](const std::string& name, const std::vector<ServeEndpoint>& endpoints) {
        for (std::size_t k = 0; k < endpoints.size(); ++k)
            fronts.push_back({name, endpoints[k], k < addedAt[name].size() ? addedAt[name][k] : Origin{}});
    };
    add("listen", settings.listen);
    add("rtu-listen", settings.rtuListen);
    add("tls", settings.tls);
    if (settings.monitor)
        fronts.push_back({"monitor", *settings.monitor, origin("monitor")});
    if (settings.metrics)
        fronts.push_back({"metrics", *settings.metrics, origin("metrics")});
    for (std::size_t k = 0; k < fronts.size(); ++k) {
        for (std::size_t j = 0; j < k; ++j) {
            if (fronts[j].endpoint == fronts[k].endpoint) {
                Fault(fronts[k].origin,
                    FillText(TrText("TServeConfig", "%1 ist schon für %2 vergeben."),
                        {EndpointText(fronts[k].endpoint), fronts[j].name}));
                break;
            }
        }
    }
    for (std::size_t k = 0; k < settings.clients.size(); ++k) {
        for (std::size_t j = 0; j < k; ++j) {
            if (settings.clients[j].network == settings.clients[k].network) {
                const auto& origins = addedAt["client"];
                Fault(k < origins.size() ? origins[k] : Origin{},
                    FillText(TrText("TServeConfig", "Für %1 gibt es schon eine client-Angabe (%2)."),
                        {settings.clients[k].written, settings.clients[j].written}));
                break;
            }
        }
    }
    CheckTls();
    if (faultsLeftOut > 0)
        faults.push_back(FillText(TrText("TServeConfig", "… und %1 weitere Fehler."), {std::to_string(faultsLeftOut)}));
    faultsLeftOut = 0;
    return settings;
}

void TServeConfig::CheckTls()
{
    const auto origin = [&](const std::string& name) {
        const auto it = lastSet.find(name);
        return it == lastSet.end() ? Origin{} : it->second;
    };
    std::vector<std::string> roleFaults;
    TRoles roles;
    if (!RolesOf(settings, roles, roleFaults)) {
        for (const std::string& fault : roleFaults)
            Fault({}, fault);
    }
    if (settings.tls.empty())
        return;
    const std::pair<const char*, const std::string*> files[]
        = {{"tls-ca", &settings.tlsCa}, {"tls-cert", &settings.tlsCert}, {"tls-key", &settings.tlsKey}};
    for (const auto& [name, value] : files) {
        if (value->empty())
            Fault(origin("tls"), FillText(TrText("TServeConfig", "tls braucht %1 = DATEI."), {name}));
    }
}

bool TServeConfig::RolesOf(const ServeSettings& settings, TRoles& roles, std::vector<std::string>& faults)
{
    const size_t before = faults.size();
    std::string fault;
    for (const std::string& line : settings.roles) {
        if (!roles.AddRole(line, fault))
            faults.push_back(fault);
    }
    for (const std::string& line : settings.roleMaps) {
        if (!roles.AddRoleMap(line, fault))
            faults.push_back(fault);
    }
    if (!roles.SetNoRole(settings.tlsNoRole, fault))
        faults.push_back(fault);
    roles.CheckNames(faults);
    return faults.size() == before;
}

void TServeConfig::CheckFiles()
{
    if (!settings.tls.empty()) {
        std::string fault;
        if (!settings.tlsKey.empty() && !CheckSecretFile("tls-key", settings.tlsKey, fault))
            Fault(lastSet.count("tls-key") ? lastSet["tls-key"] : Origin{}, fault);
        if (!settings.tlsKeyPassphraseFile.empty()
            && !CheckSecretFile("tls-key-passphrase-file", settings.tlsKeyPassphraseFile, fault))
            Fault(lastSet.count("tls-key-passphrase-file") ? lastSet["tls-key-passphrase-file"] : Origin{}, fault);
    }
    if (settings.audit.empty())
        return;
    const std::filesystem::path path = PathOf(settings.audit);
    std::error_code ignored;
    bool writable = false;
    int error = 0;
    if (std::filesystem::exists(path, ignored)) {
        // Opened for appending and closed again: nothing is written.
        std::FILE* file = OpenFile(path, "ab");
        writable = file != nullptr;
        error = errno;
        if (file != nullptr)
            std::fclose(file);
    } else {
        // A missing file is created at the first line: its folder must take it.
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
#ifdef _WIN32
        writable = std::filesystem::is_directory(folder, ignored);
        error = ENOENT;
#else
        writable = ::access(folder.c_str(), W_OK | X_OK) == 0;
        error = errno;
#endif
    }
    if (!writable)
        Fault(lastSet.count("audit") ? lastSet["audit"] : Origin{},
            FillText(TrText("TServeConfig", "Die Audit-Datei \"%1\" kann nicht geschrieben werden: %2"),
                {settings.audit, std::strerror(error)}));
}

std::string TServeConfig::Describe(const ServeSettings& s)
{
    std::string out;
    const auto line = [&](const std::string& name, const std::string& value) { out += name + " = " + value + "\n"; };
    const auto flag = [](bool on) { return std::string(on ? "yes" : "no"); };
    if (!s.port.empty())
        line("port", s.port);
    if (s.rtuTcp)
        line("rtu-tcp", EndpointText(*s.rtuTcp));
    line("baud", std::to_string(kLineSpeeds[s.lineSpeed].baudRate));
    line("parity", kLineFormats[s.lineFormat].name);
    line("rs485", flag(s.rs485));
    line("rs485-delay-before-ms", std::to_string(s.rs485DelayBeforeMs));
    line("rs485-delay-after-ms", std::to_string(s.rs485DelayAfterMs));
    for (const ServeEndpoint& endpoint : s.EffectiveListen())
        line("listen", EndpointText(endpoint));
    for (const ServeEndpoint& endpoint : s.rtuListen)
        line("rtu-listen", EndpointText(endpoint));
    if (s.monitor)
        line("monitor", EndpointText(*s.monitor));
    line("max-connections", std::to_string(s.maxConnections));
    line("queue", std::to_string(s.queue));
    line("max-wait-ms", std::to_string(s.maxWaitMs));
    line("read-retries", std::to_string(s.readRetries));
    line("broadcast", flag(s.broadcast));
    if (!s.audit.empty())
        line("audit", s.audit);
    for (const ClientRule& rule : s.clients)
        line("client", rule.written + " " + RoleName(rule.role) + " " + PriorityName(rule.priority));
    if (s.metrics)
        line("metrics", EndpointText(*s.metrics));
    if (!s.poll.empty()) {
        std::string units;
        for (const uint8_t unit : s.poll)
            units += (units.empty() ? "" : ",") + std::to_string(unit);
        line("poll", units);
        line("poll-interval", TMetricsPoll::IntervalText(s.pollIntervalUs));
    }
    for (const ServeEndpoint& endpoint : s.tls)
        line("tls", EndpointText(endpoint));
    const std::pair<const char*, const std::string*> files[] = {{"tls-ca", &s.tlsCa}, {"tls-cert", &s.tlsCert},
        {"tls-key", &s.tlsKey}, {"tls-key-passphrase-file", &s.tlsKeyPassphraseFile}};
    for (const auto& [name, value] : files) {
        if (!value->empty())
            line(name, *value);
    }
    for (const std::string& role : s.roles)
        line("role", role);
    for (const std::string& map : s.roleMaps)
        line("role-map", map);
    if (!s.tls.empty())
        line("tls-no-role", s.tlsNoRole);
    return out;
}
