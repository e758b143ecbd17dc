#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <string>

#include "Register.h"

// The settings of one controller as a file: a JSON object of format "korvante-settings",
// version 1, with the device it came from and each setting's raw register value. The text and
// label beside a value are for people reading the file and are ignored when it is loaded.
struct TSettingsBackup {
    static constexpr const char* kFormat = "korvante-settings";
    static constexpr int kVersion = 1;
    // A file of every setting is a few kilobytes; anything beyond this is refused unread.
    static constexpr qint64 kMaxFileBytes = qint64{1024} * 1024;

    uint16_t productType = 0;
    QString variant; // "standard" or "basic"
    uint16_t softwareVersion = 0;
    QString serialNumber;
    int slave = 0;
    QString savedAt;
    QString programVersion;
    std::map<std::string, uint32_t> settings; // by catalog key

    bool IsBasic() const { return productType == kBasicProduct; }
};

// The backup of the controller whose values `registers` hold from the last read: every setting
// that applies to its variant and was read. False when no known controller in firmware mode was read.
bool TakeBackup(const TRegister& registers, uint8_t slave, const QString& programVersion, TSettingsBackup& backup);
QByteArray BackupToJson(const TSettingsBackup& backup);
// Reads and checks a whole file: format and version, the device, every key known and a setting
// of the file's variant, every value one that setting may take. False with a German reason
// (one line) at the first fault; `backup` is then unusable. Callers read at most
// kMaxFileBytes + 1 bytes of a file, so that a longer one is refused as too long.
bool BackupFromJson(const QByteArray& json, TSettingsBackup& backup, QString& reason);
QString VariantName(uint16_t productType);
// Puts the backup's values of the settings that apply to the controller `registers` were read
// from into the table, for the window to show; nothing is sent. False when that controller's
// product type differs from the file's (or none was read), and the table is then unchanged.
bool ApplyBackup(const TSettingsBackup& backup, TRegister& registers);
