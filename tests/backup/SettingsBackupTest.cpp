/*
 * Checks how a settings file is parsed, written and planned onto a controller's register table.
 * The parsing tests start from one valid JSON text and damage it piece by piece, expecting a
 * refusal with a fitting reason. The planning tests fill a register table as a read would, build a
 * backup in memory and compare the resulting plan, which one test then applies to the table. The
 * installed language is shared by the whole process, so the test that switches to English has to
 * switch back to German for the others.
 */
#include "SettingsBackup.h"

#include <gtest/gtest.h>

#include "Catalog.h"
#include "Language.h"
#include "QtApplication.h"

namespace {

// The replacements below match this text literally, spaces included, so a change of layout here
// must be carried into them. The second setting has neither text nor label, which shows that both
// may be absent.
constexpr const char* kGood = R"({"format": "korvante-settings", "version": 1,
  "device": {"product_type": 1, "variant": "standard", "software_version": 4, "serial_number": "00", "slave": 2},
  "settings": {"modbus_current": {"value": 16000, "text": "x", "label": "y"}, "rs485_baud": {"value": 7}}})";

// Replaces each occurrence of from. If from does not occur, the valid file comes back unchanged,
// and a test expecting a refusal then fails, which exposes the mistyped pattern.
QByteArray With(const char* from, const char* to)
{
    return QByteArray(kGood).replace(from, to);
}

TEST(SettingsBackupTest, AGoodFileGivesItsRawValuesAndIgnoresTextAndLabel)
{
    TSettingsBackup backup;
    QString reason;
    ASSERT_TRUE(BackupFromJson(kGood, backup, reason)) << reason.toStdString();
    EXPECT_EQ(backup.productType, kStandardProduct);
    EXPECT_EQ(backup.settings.size(), 2u);
    // The text beside this value is "x", so 16000 can only come from the raw number.
    EXPECT_EQ(backup.settings.at("modbus_current"), 16000u);
    EXPECT_EQ(backup.settings.at("rs485_baud"), 7u);
}

TEST(SettingsBackupTest, EveryFaultOfAFileIsRefusedWithItsReason)
{
    // The numbers sit at limits: 65536 is one more than 16 bits hold, and 18446744073709551617 is
    // 2^64 + 1, which would wrap to a harmless 1 in 64-bit arithmetic. 1e400 is too large for a
    // double, while 1e300 fits one but no integer type. In the last case only spaces follow a
    // valid file, which JSON allows, so the length alone is the reason for refusal.
    const struct {
        QByteArray json;
        const char* reason;
    } cases[] = {
        {"{not json", "JSON fehlerhaft"},
        {With("korvante-settings", "other"), "Format"},
        {With("\"version\": 1", "\"version\": 2"), "Version"},
        {With("\"variant\": \"standard\"", "\"variant\": \"basic\""), "Produkttyp oder Variante"},
        {With("\"product_type\": 1", "\"product_type\": 3"), "Produkttyp oder Variante"},
        {With("modbus_current", "modbus_currency"), "Unbekannte Einstellung \"modbus_currency\""},
        {With("modbus_current", "fault_state"), "Unbekannte Einstellung \"fault_state\""}, // not a setting
        {With("\"value\": 7", "\"value\": 8"), "Ungültiger Wert für \"rs485_baud\""},
        {With("\"value\": 16000", "\"value\": 65536"), "Ungültiger Wert für \"modbus_current\""},
        {With("\"value\": 16000", "\"value\": -1"), "Ungültiger Wert"},
        {With("\"value\": 16000", "\"value\": 1.5"), "Ungültiger Wert"},
        {With("\"value\": 16000", "\"value\": \"16000\""), "Ungültiger Wert"},
        {With("\"modbus_current\"", "\"led1_colour\"")
                .replace(
                    "\"product_type\": 1, \"variant\": \"standard\"", "\"product_type\": 2, \"variant\": \"basic\""),
            "gibt es bei dieser Variante nicht"},
        {With("\"value\": 16000", "\"value\": 1e400"), "JSON fehlerhaft"},
        {With("\"value\": 16000", "\"value\": 18446744073709551617"), "Ungültiger Wert"},
        {With("\"version\": 1", "\"version\": 1e300"), "Version"},
        {QByteArray(100000, '[') + QByteArray(100000, ']'), "JSON fehlerhaft"},
        {With("modbus_current", "modbus\ncurrent"), "Unbekannte Einstellung \"modbus?current\""},
        {With("modbus_current", QByteArray(5000, 'k').constData()), "Unbekannte Einstellung \"kkkkkkkk"},
        {QByteArray(kGood) + QByteArray(TSettingsBackup::kMaxFileBytes, ' '), "länger als 1024 KiB"},
    };
    for (const auto& c : cases) {
        // Both objects are new for each case, so a reason left over from the case before cannot
        // satisfy the check.
        TSettingsBackup backup;
        QString reason;
        // Some inputs are very long, so a failure prints only their first 200 bytes.
        EXPECT_FALSE(BackupFromJson(c.json, backup, reason)) << c.json.left(200).toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString() << " / " << c.reason;
        // A reason must stay on one line even when the file's key contains a line break, as in the
        // case that expects "modbus?current".
        EXPECT_FALSE(reason.contains(QLatin1Char('\n')));
    }
}

TEST(SettingsBackupTest, ReasonsComeInTheInstalledLanguageWithTheKey)
{
    ASSERT_TRUE(InstallLanguage(TLanguage::English));
    const struct {
        QByteArray json;
        const char* reason;
    } cases[] = {
        {"{not json", "Not a valid settings file (faulty JSON)."},
        {With("\"version\": 1", "\"version\": 2"), "Unsupported version of the settings file."},
        {With("modbus_current", "modbus_currency"), "Unknown setting \"modbus_currency\" in the file."},
        {With("\"value\": 7", "\"value\": 8"), "Invalid value for \"rs485_baud\" in the file."},
    };
    for (const auto& c : cases) {
        TSettingsBackup backup;
        QString reason;
        EXPECT_FALSE(BackupFromJson(c.json, backup, reason));
        // Here the whole sentence is compared, whereas the German cases only look for a part of
        // it.
        EXPECT_EQ(reason.toStdString(), c.reason);
    }
    // What the file itself holds stays German, whatever the language.
    TSettingsBackup backup;
    QString reason;
    ASSERT_TRUE(BackupFromJson(kGood, backup, reason));
    EXPECT_EQ(backup.variant.toStdString(), "standard");
    // The other tests expect German reasons, and the language outlasts this test.
    InstallLanguage(TLanguage::German);
}

// Software version, slave and settings get values of their own, so a field lost on the way would
// show up as a difference.
TEST(SettingsBackupTest, WrittenFileReadsBackTheSame)
{
    TSettingsBackup backup;
    backup.productType = kBasicProduct;
    backup.variant = VariantName(kBasicProduct);
    backup.softwareVersion = 3;
    backup.slave = 7;
    backup.settings = {{"wake_duration", 4}, {"modbus_current", 6000}};
    TSettingsBackup again;
    QString reason;
    ASSERT_TRUE(BackupFromJson(BackupToJson(backup), again, reason)) << reason.toStdString();
    EXPECT_EQ(again.settings, backup.settings);
    EXPECT_EQ(again.slave, 7);
    EXPECT_EQ(again.softwareVersion, 3);
    // The file also carries a readable text beside the raw number. Reading ignores that text, so
    // the comparison above could not notice if it were missing.
    EXPECT_TRUE(BackupToJson(backup).contains("\"text\": \"60s\""));
}

// A standard controller in firmware mode as a read leaves the table, with `values` read too.
void ReadController(TRegister& registers, uint16_t productType, const std::map<int, uint16_t>& values)
{
    // The product type is cut to one byte here, so only values below 256 arrive unchanged. The 16
    // filler bytes bring the block to 24 bytes, stored in one piece from row 0.
    ByteArray identity = {0, 1, 0xA7, 0xC9, 0, static_cast<uint8_t>(productType), 0, 4};
    identity.resize(identity.size() + 16, 0x30);
    ASSERT_TRUE(registers.StoreReadData(identity, registers.AddressOf(0)));
    // Registers are stored high byte first: 6000 is 0x1770 and goes in as 0x17, 0x70.
    for (const auto& [row, value] : values)
        ASSERT_TRUE(registers.StoreReadData(
            {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)}, registers.AddressOf(row)));
}

// Builds the backup directly, so the planning tests do not depend on the JSON parser. Software
// version and slave keep their defaults.
TSettingsBackup StandardFile(std::map<std::string, uint32_t> settings)
{
    TSettingsBackup backup;
    backup.productType = kStandardProduct;
    backup.variant = VariantName(kStandardProduct);
    backup.settings = std::move(settings);
    return backup;
}

TEST(SettingsBackupTest, PlanTakesWhatTheControllerCanHoldAndMarksWhatChanges)
{
    TRegister registers;
    const int current = CatalogKey("modbus_current")->row;
    const int baud = CatalogKey("rs485_baud")->row;
    // wake_trigger is left out on purpose, so the plan meets a setting whose present value is
    // unknown.
    ReadController(registers, kStandardProduct, {{current, 6000}, {baud, 2}, {CatalogKey("standby")->row, 1}});
    const TSettingsBackup file
        = StandardFile({{"modbus_current", 16000}, {"rs485_baud", 7}, {"standby", 1}, {"wake_trigger", 3}});

    SettingsPlan plan;
    ASSERT_EQ(PlanBackup(file, registers, PlanOptions{}, plan), SettingsPlan::Result::Planned);
    ASSERT_EQ(plan.settings.size(), 4u);
    // The three changes are modbus_current from 6000 to 16000, rs485_baud from 2 to 7, and
    // wake_trigger.
    EXPECT_EQ(plan.ChangeCount(), 3); // standby holds the file's value already; wake_trigger was never read
    EXPECT_TRUE(plan.Carries(WriteCarrier::Settings));
    EXPECT_TRUE(plan.Carries(WriteCarrier::ExtendedSettings));
    EXPECT_TRUE(plan.Carries(WriteCarrier::Rs485));

    // Leaving out RS485 drops rs485_baud, and skipping unread settings drops wake_trigger. That
    // leaves modbus_current and standby, of which only the first changes, and nothing that needs
    // the Rs485 or ExtendedSettings carrier.
    PlanOptions kmm;
    kmm.includeRs485 = false;
    kmm.skipUnread = true;
    // The plan object is used again, and the count of two shows that planning replaces the earlier
    // content instead of adding to it.
    ASSERT_EQ(PlanBackup(file, registers, kmm, plan), SettingsPlan::Result::Planned);
    ASSERT_EQ(plan.settings.size(), 2u);
    EXPECT_EQ(plan.ChangeCount(), 1);
    EXPECT_FALSE(plan.Carries(WriteCarrier::Rs485));
    EXPECT_FALSE(plan.Carries(WriteCarrier::ExtendedSettings));

    ApplyPlan(plan, registers);
    uint16_t value = 0;
    ASSERT_TRUE(registers.GetU16(current, value));
    EXPECT_EQ(value, 16000);
    ASSERT_TRUE(registers.GetU16(baud, value));
    EXPECT_EQ(value, 2); // left out of the plan, so untouched
}

TEST(SettingsBackupTest, PlanRefusesWhatTheControllerCannotTakeAndPlansNothing)
{
    TRegister registers;
    SettingsPlan plan;
    const TSettingsBackup file = StandardFile({{"modbus_current", 16000}});
    // Nothing has been stored in the table yet, so there is no product to compare the file with.
    EXPECT_EQ(PlanBackup(file, registers, PlanOptions{}, plan), SettingsPlan::Result::NoDevice);

    ReadController(registers, kBasicProduct, {});
    EXPECT_EQ(PlanBackup(file, registers, PlanOptions{}, plan), SettingsPlan::Result::OtherProduct);
    EXPECT_TRUE(plan.settings.empty());
    // anyProduct lifts the refusal of a file made for another product, but not the check of what
    // this controller has.
    PlanOptions force;
    force.anyProduct = true;
    // A standard file on a BASIC controller: what BASIC lacks is left out, the rest planned.
    const TSettingsBackup mixed = StandardFile({{"modbus_current", 16000}, {"standby", 1}});
    ASSERT_EQ(PlanBackup(mixed, registers, force, plan), SettingsPlan::Result::Planned);
    ASSERT_EQ(plan.settings.size(), 1u);
    EXPECT_STREQ(plan.settings[0].entry->key, "modbus_current");

    // Values given one by one are treated more strictly than a forced file: a setting the variant
    // lacks is refused and not left out.
    EXPECT_EQ(PlanValues({{"standby", 1}}, registers, plan), SettingsPlan::Result::NotForVariant);
    // The assertion ends the test here if no entry was named, before the next line uses the
    // pointer.
    ASSERT_NE(plan.offending, nullptr);
    EXPECT_STREQ(plan.offending->key, "standby");
    // The entry named is wake_trigger and not modbus_current, yet the plan stays empty: one bad
    // value discards the acceptable ones as well.
    EXPECT_EQ(PlanValues({{"modbus_current", 1}, {"wake_trigger", 99}}, registers, plan),
        SettingsPlan::Result::ValueNotAllowed);
    EXPECT_STREQ(plan.offending->key, "wake_trigger");
    EXPECT_TRUE(plan.settings.empty());
    // product_type describes the controller and is no setting, and it gets the same result as a
    // setting the variant lacks.
    EXPECT_EQ(PlanValues({{"product_type", 1}}, registers, plan), SettingsPlan::Result::NotForVariant);
}

} // namespace
