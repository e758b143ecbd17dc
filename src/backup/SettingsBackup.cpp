/*
 * Turns a controller's settings into a JSON file and back, and works out what writing given values
 * to a controller would change. Saving goes from the register table through TakeBackup to
 * BackupToJson; restoring goes from BackupFromJson through PlanBackup to ApplyPlan, which changes
 * the register table and sends nothing. PlanValues enters the same planning with values that come
 * without a file. The catalog decides at each stage which keys are settings, which variant has
 * them and which values they take. Results that can be refused are built in a local and handed
 * over only once complete.
 */
#include "SettingsBackup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "Catalog.h"

// These words are part of the file format: BackupFromJson compares the stored variant with what
// this returns, so changing one makes files already saved be refused.
QString VariantName(uint16_t productType)
{
    switch (productType) {
    case kStandardProduct:
        return QStringLiteral("standard");
    case kBasicProduct:
        return QStringLiteral("basic");
    default:
        return QStringLiteral("unbekannt");
    }
}

bool TakeBackup(const TRegister& registers, uint8_t slave, const QString& programVersion, TSettingsBackup& backup)
{
    uint16_t type = 0;
    uint16_t version = 0;
    // Type and version are fetched as part of the check, so a table that lacks either row gives no
    // backup and leaves `backup` as it was.
    if (!registers.IsKnownDevice() || !registers.IsFirmwareMode() || !registers.GetU16(kProductTypeRow, type)
        || !registers.GetU16(kVersionRow, version))
        return false;
    TSettingsBackup result;
    result.productType = type;
    result.variant = VariantName(type);
    result.softwareVersion = version;
    // CatalogRow gives null only for a row outside the table, so the constant must stay a valid
    // row. An unread serial number becomes an empty text and does not stop the backup.
    result.serialNumber = QString::fromStdString(DisplayText(registers, *CatalogRow(kSerialNumberRow), false));
    result.slave = slave;
    result.savedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    result.programVersion = programVersion;
    const bool basic = result.IsBasic();
    for (const CatalogEntry& entry : Catalog()) {
        uint32_t value = 0;
        // A setting without a value is left out instead of being saved as 0, which a later restore
        // would take for a real value.
        if (IsSetting(entry) && AppliesTo(entry, basic, false) && RawValue(registers, entry, value))
            result.settings[entry.key] = value;
    }
    backup = std::move(result);
    return true;
}

QByteArray BackupToJson(const TSettingsBackup& backup)
{
    QJsonObject device{
        {QStringLiteral("product_type"), backup.productType},
        {QStringLiteral("variant"), backup.variant},
        {QStringLiteral("software_version"), backup.softwareVersion},
        {QStringLiteral("serial_number"), backup.serialNumber},
        {QStringLiteral("slave"), backup.slave},
    };
    QJsonObject settings;
    for (const auto& [key, value] : backup.settings) {
        const CatalogEntry* entry = CatalogKey(key);
        // Without an entry there is no text or label to write, and BackupFromJson would refuse the
        // whole file over the unknown key.
        if (entry == nullptr)
            continue;
        // The value is widened because a colour such as 0xFF000000 (4278190080) does not fit a
        // 32-bit int. ValueText and LabelOf give untranslated texts, so the file reads the same
        // whatever language the window shows.
        settings.insert(QString::fromStdString(key),
            QJsonObject{{QStringLiteral("value"), static_cast<qint64>(value)},
                {QStringLiteral("text"), QString::fromStdString(ValueText(*entry, value, backup.IsBasic()))},
                {QStringLiteral("label"), QString::fromUtf8(LabelOf(*entry, backup.IsBasic()))}});
    }
    QJsonObject root{
        {QStringLiteral("format"), QString::fromLatin1(TSettingsBackup::kFormat)},
        {QStringLiteral("version"), TSettingsBackup::kVersion},
        {QStringLiteral("device"), device},
        {QStringLiteral("saved_at"), backup.savedAt},
        {QStringLiteral("program_version"), backup.programVersion},
        {QStringLiteral("settings"), settings},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

// A JSON number that is a whole number in 0..max.
bool WholeNumber(const QJsonValue& value, double max, uint32_t& out)
{
    // A missing key arrives as an undefined value and is refused here too, so callers need no
    // separate test for presence.
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The range is tested before the cast, since casting a negative or far too large double to an
    // integer is undefined. A value of 16.5 casts to 16, compares unequal and is refused; `out` is
    // untouched on refusal.
    if (d < 0 || d > max || d != static_cast<double>(static_cast<uint64_t>(d)))
        return false;
    out = static_cast<uint32_t>(d);
    return true;
}

// A key from the file as it may appear in a one-line message: control characters shown as "?",
// and cut short, so that a hostile key neither breaks the line nor floods it.
QString Printable(const QString& key)
{
    constexpr qsizetype kMaxShown = 40;
    QString shown = key.left(kMaxShown);
    for (QChar& c : shown) {
        // The Unicode line and paragraph separators are not in the control category but break a
        // line as well, so they are tested by their own categories.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char('?');
    }
    return key.size() > kMaxShown ? shown + QStringLiteral("...") : shown;
}

} // namespace

bool BackupFromJson(const QByteArray& json, TSettingsBackup& backup, QString& reason)
{
    // Tested before parsing, so the parser never works on an oversized file. Exactly 1048576 bytes
    // still pass; one more is refused.
    if (json.size() > TSettingsBackup::kMaxFileBytes) {
        reason = QCoreApplication::translate("TSettingsBackup", "Keine Einstellungsdatei (länger als %1 KiB).")
                     .arg(TSettingsBackup::kMaxFileBytes / 1024);
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reason = QCoreApplication::translate("TSettingsBackup", "Keine gültige Einstellungsdatei (JSON fehlerhaft).");
        return false;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(TSettingsBackup::kFormat)) {
        reason = QCoreApplication::translate("TSettingsBackup", "Keine Einstellungsdatei (Format ist nicht \"%1\").")
                     .arg(QLatin1String(TSettingsBackup::kFormat));
        return false;
    }
    uint32_t number = 0;
    if (!WholeNumber(root.value(QStringLiteral("version")), 1e9, number) || number != TSettingsBackup::kVersion) {
        reason = QCoreApplication::translate("TSettingsBackup", "Nicht unterstützte Version der Einstellungsdatei.");
        return false;
    }
    const QJsonObject device = root.value(QStringLiteral("device")).toObject();
    TSettingsBackup result;
    // The order matters: `number` holds the product type only after WholeNumber succeeded. Type
    // and variant must agree, so a file in which only one of them was edited is refused.
    if (!WholeNumber(device.value(QStringLiteral("product_type")), 0xFFFF, number)
        || (number != kStandardProduct && number != kBasicProduct)
        || device.value(QStringLiteral("variant")).toString() != VariantName(static_cast<uint16_t>(number))) {
        reason = QCoreApplication::translate(
            "TSettingsBackup", "Produkttyp oder Variante in der Einstellungsdatei fehlt oder ist unbekannt.");
        return false;
    }
    // Set before the settings are looked at, because IsBasic() below derives the variant from it.
    // `number` is reused for the next fields.
    result.productType = static_cast<uint16_t>(number);
    result.variant = VariantName(result.productType);
    // The remaining device fields only describe the origin: a missing or unfit one keeps its
    // default and does not refuse the file.
    if (WholeNumber(device.value(QStringLiteral("software_version")), 0xFFFF, number))
        result.softwareVersion = static_cast<uint16_t>(number);
    result.serialNumber = device.value(QStringLiteral("serial_number")).toString();
    if (WholeNumber(device.value(QStringLiteral("slave")), 255, number))
        result.slave = static_cast<int>(number);
    result.savedAt = root.value(QStringLiteral("saved_at")).toString();
    result.programVersion = root.value(QStringLiteral("program_version")).toString();

    const QJsonValue settingsValue = root.value(QStringLiteral("settings"));
    if (!settingsValue.isObject()) {
        reason = QCoreApplication::translate("TSettingsBackup", "Die Einstellungsdatei enthält keine Einstellungen.");
        return false;
    }
    const QJsonObject settings = settingsValue.toObject();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const std::string key = it.key().toStdString();
        const CatalogEntry* entry = CatalogKey(key);
        if (entry == nullptr || !IsSetting(*entry)) {
            reason = QCoreApplication::translate("TSettingsBackup", "Unbekannte Einstellung \"%1\" in der Datei.")
                         .arg(Printable(it.key()));
            return false;
        }
        if (!AppliesTo(*entry, result.IsBasic(), false)) {
            reason = QCoreApplication::translate(
                "TSettingsBackup", "Einstellung \"%1\" gibt es bei dieser Variante nicht.")
                         .arg(Printable(it.key()));
            return false;
        }
        // A setting must be an object with a "value" member. A bare number gives an undefined
        // value here and is refused just below.
        const QJsonValue value
            = it.value().isObject() ? it.value().toObject().value(QStringLiteral("value")) : QJsonValue();
        // The first test admits the full 32 bits that colours need; the second narrows to the
        // setting. A modbus_address of 248 passes the first and fails the second, as its maximum
        // is 247.
        if (!WholeNumber(value, 4294967295.0, number) || !ValueAllowed(*entry, number, result.IsBasic())) {
            reason = QCoreApplication::translate("TSettingsBackup", "Ungültiger Wert für \"%1\" in der Datei.")
                         .arg(Printable(it.key()));
            return false;
        }
        result.settings[key] = number;
    }
    backup = std::move(result);
    return true;
}

bool SettingsPlan::Carries(WriteCarrier carrier) const
{
    for (const PlannedSetting& setting : settings) {
        if (setting.Changes() && setting.entry->write == carrier)
            return true;
    }
    return false;
}

// A setting the table holds no value of counts as a change, even if the controller may already
// have that value.
int SettingsPlan::ChangeCount() const
{
    int count = 0;
    for (const PlannedSetting& setting : settings)
        count += setting.Changes() ? 1 : 0;
    return count;
}

namespace {

// Plans each value in key order; stops at the first the controller cannot take.
SettingsPlan::Result Plan(const std::map<std::string, uint32_t>& values, const TRegister& registers,
    const PlanOptions& options, bool strictVariant, SettingsPlan& plan)
{
    plan = SettingsPlan{};
    const bool basic = registers.IsBasic();
    // Gathered apart from `plan`, so that a refusal halfway drops the settings already accepted.
    SettingsPlan result;
    for (const auto& [key, value] : values) {
        const CatalogEntry* entry = CatalogKey(key);
        if (entry == nullptr || !IsSetting(*entry) || !AppliesTo(*entry, basic, false)) {
            // In strict mode a setting the controller lacks is an error, otherwise it is passed
            // over. `offending` is null when the catalog does not know the key at all.
            if (strictVariant) {
                plan.offending = entry;
                return SettingsPlan::Result::NotForVariant;
            }
            continue;
        }
        // Skipped before the value check, so an RS485 value that is not wanted cannot refuse the
        // plan.
        if (entry->write == WriteCarrier::Rs485 && !options.includeRs485)
            continue;
        if (!ValueAllowed(*entry, value, basic)) {
            plan.offending = entry;
            return SettingsPlan::Result::ValueNotAllowed;
        }
        PlannedSetting setting{entry, value, false, 0};
        // When this fails, `now` means nothing and Changes() is true, so the setting is written
        // unless skipUnread drops it.
        setting.read = RawValue(registers, *entry, setting.now);
        if (!setting.read && options.skipUnread)
            continue;
        result.settings.push_back(setting);
    }
    plan = std::move(result);
    return SettingsPlan::Result::Planned;
}

} // namespace

SettingsPlan::Result PlanBackup(
    const TSettingsBackup& backup, const TRegister& registers, const PlanOptions& options, SettingsPlan& plan)
{
    plan = SettingsPlan{};
    uint16_t type = 0;
    if (!registers.IsKnownDevice() || !registers.GetU16(kProductTypeRow, type))
        return SettingsPlan::Result::NoDevice;
    if (type != backup.productType && !options.anyProduct)
        return SettingsPlan::Result::OtherProduct;
    // Not strict: with anyProduct, a standard file's led1_colour is skipped on a basic controller
    // instead of refusing the whole restore.
    return Plan(backup.settings, registers, options, false, plan);
}

SettingsPlan::Result PlanValues(
    const std::map<std::string, uint32_t>& values, const TRegister& registers, SettingsPlan& plan)
{
    plan = SettingsPlan{};
    if (!registers.IsKnownDevice())
        return SettingsPlan::Result::NoDevice;
    // Strict, as the caller named each setting. The default options keep the RS485 settings and
    // those with no value read yet.
    return Plan(values, registers, PlanOptions{}, true, plan);
}

void ApplyPlan(const SettingsPlan& plan, TRegister& registers)
{
    for (const PlannedSetting& setting : plan.settings) {
        // Plan has already checked the values against the catalog, so StoreValue's narrowing to 16
        // bits loses nothing.
        if (setting.Changes())
            StoreValue(registers, *setting.entry, setting.value);
    }
}
