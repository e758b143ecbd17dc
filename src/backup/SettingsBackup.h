#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

struct CatalogEntry;
enum class WriteCarrier : int32_t;

// One setting a file or a command line gives, against the controller last read.
struct PlannedSetting {
    const CatalogEntry* entry;
    uint32_t value; // what the controller shall hold
    bool read; // the table holds a value read from the controller...
    uint32_t now; // ...and this is it
    bool Changes() const { return !read || now != value; }
};

// What a restore or set would change, planned before anything is stored or sent, so that the
// window's "Einstellungen laden..." and kmm's restore and set decide it the same way.
struct SettingsPlan {
    enum class Result {
        Planned,
        NoDevice, // no known controller read
        OtherProduct, // the file is of another product type
        NotForVariant, // a setting the controller's variant does not have (`offending`)
        ValueNotAllowed, // a value the setting may not take on this controller (`offending`)
    };
    std::vector<PlannedSetting> settings; // by catalog key
    const CatalogEntry* offending = nullptr;

    // Whether a changed setting rides on this write.
    bool Carries(WriteCarrier carrier) const;
    int ChangeCount() const;
};

struct PlanOptions {
    bool includeRs485 = true; // address, baud rate and parity too
    bool anyProduct = false; // also for a controller of another product type than the file's
    bool skipUnread = false; // leave out settings the controller's table holds no value of
};

// Plans the file's settings for the controller whose values `registers` hold: those that apply
// to its variant (the RS485 ones as asked), each a value it may take. Anything but Planned
// leaves `plan.settings` empty.
SettingsPlan::Result PlanBackup(
    const TSettingsBackup& backup, const TRegister& registers, const PlanOptions& options, SettingsPlan& plan);
// Plans values by catalog key (settings only) for the controller whose values `registers` hold.
SettingsPlan::Result PlanValues(
    const std::map<std::string, uint32_t>& values, const TRegister& registers, SettingsPlan& plan);
// Puts the plan's changed values into the table, for the window to show or the write jobs to
// send; nothing is sent.
void ApplyPlan(const SettingsPlan& plan, TRegister& registers);
