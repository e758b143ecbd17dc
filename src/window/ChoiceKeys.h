#pragma once

// The window's remembered choices: where its settings file lives and the key of each value in it.
// The stored names never change, for the users' files rely on them.
namespace ChoiceKeys {

constexpr const char* kOrganization = "KORVANTE";
constexpr const char* kApplication = "Modbus-Master";

constexpr const char* kTcpHost = "tcp/host";
constexpr const char* kTcpPort = "tcp/port";
constexpr const char* kTcpFraming = "tcp/framing";
constexpr const char* kTlsOn = "tls/on";
constexpr const char* kTlsCa = "tls/ca";
constexpr const char* kTlsCert = "tls/cert";
constexpr const char* kTlsKey = "tls/key";
constexpr const char* kRtuAdapter = "rtu/adapter";
constexpr const char* kRtuBaud = "rtu/baud";
constexpr const char* kRtuParity = "rtu/parity";
constexpr const char* kUpdateRetries = "update/retries";
constexpr const char* kLanguage = "view/language";
constexpr const char* kMonitorGeometry = "monitor/geometry";
constexpr const char* kMonitorFilter = "monitor/filter";
constexpr const char* kMonitorSlave = "monitor/slave";
constexpr const char* kTrendGeometry = "trend/geometry";
constexpr const char* kTrendKeys = "trend/keys";
constexpr const char* kFirmwareFolder = "folders/firmware";
constexpr const char* kBackupFolder = "folders/backup";
constexpr const char* kTrendFolder = "folders/trend";

// Every key the window keeps.
constexpr const char* kAll[] = {kTcpHost, kTcpPort, kTcpFraming, kRtuAdapter, kRtuBaud, kRtuParity, kUpdateRetries,
    kLanguage, kMonitorGeometry, kMonitorFilter, kMonitorSlave, kTrendGeometry, kTrendKeys, kFirmwareFolder,
    kBackupFolder, kTrendFolder, kTlsOn, kTlsCa, kTlsCert, kTlsKey};

} // namespace ChoiceKeys
