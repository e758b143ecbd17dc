#include "SettingsBackup.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kGood = R"({"format": "korvante-settings", "version": 1,
  "device": {"product_type": 1, "variant": "standard", "software_version": 4, "serial_number": "00", "slave": 2},
  "settings": {"modbus_current": {"value": 16000, "text": "x", "label": "y"}, "rs485_baud": {"value": 7}}})";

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
    EXPECT_EQ(backup.settings.at("modbus_current"), 16000u);
    EXPECT_EQ(backup.settings.at("rs485_baud"), 7u);
}

TEST(SettingsBackupTest, EveryFaultOfAFileIsRefusedWithItsReason)
{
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
        TSettingsBackup backup;
        QString reason;
        EXPECT_FALSE(BackupFromJson(c.json, backup, reason)) << c.json.left(200).toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString() << " / " << c.reason;
        EXPECT_FALSE(reason.contains(QLatin1Char('\n')));
    }
}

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
    EXPECT_TRUE(BackupToJson(backup).contains("\"text\": \"60s\""));
}

} // namespace
