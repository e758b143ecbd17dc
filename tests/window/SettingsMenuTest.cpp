// "Datei" > "Einstellungen sichern..." and "Einstellungen laden..." on the real window
// offscreen, with the file choosers and the error box replaced by hooks.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Manager.h"
#include "QtApplication.h"
#include "Unit1.h"

namespace {

// Each test gets its own form and temporary folder, but the register table is shared by the
// TRegister objects, so a test first puts that table into a known state and then triggers a menu
// action. The hooks answer the file choosers at once, and messages collect in `errors` instead of
// in a box that would wait for a click.
class SettingsMenuTest : public ::testing::Test {
protected:
    SettingsMenuTest()
    {
        form = std::make_unique<TForm1>();
        form->showError = [this](const QString& message) { errors << message; };
        form->chooseSaveFile = [this](QString& path, const QString&) {
            path = dir.filePath(QStringLiteral("saved.json"));
            return true;
        };
        // `loadPath` is read when the hook runs, so a test must set it before it triggers the load
        // action.
        form->chooseFile = [this](QString& path) {
            path = loadPath;
            return true;
        };
    }

    // Rows 0 to 69 as a read of a standard firmware controller (version 4) brings them.
    void ReadController(uint16_t productType)
    {
        // A local object is enough here: what it stores lands in the shared table, from which the
        // form saves later.
        TRegister registers;
        // Addresses count bytes, high byte first, starting at 1: the product type sits at 5 and 6,
        // the version at 7 and 8. Only the low byte of `productType` is stored, so it must not
        // exceed 255. The two blocks join without a gap, 1 to 24 and 25 to 162.
        ByteArray identity = {0, 1, 0xA7, 0xC9, 0, static_cast<uint8_t>(productType), 0, 4};
        identity.resize(24, 0x31);
        // A failed ASSERT leaves only this helper, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(registers.StoreReadData(identity, 1));
        ByteArray rest(163 - 25, 0);
        rest[93 - 25] = 0x3E; // modbus_current (address 93) 16000
        rest[94 - 25] = 0x80;
        ASSERT_TRUE(registers.StoreReadData(rest, 25));
    }

    void Trigger(const char* action) { form->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }

    // Overwrites the same load.json on each call. The QFile closes when the function returns, so
    // the content is on disk before the caller triggers the load.
    QString Write(const QByteArray& json)
    {
        const QString path = dir.filePath(QStringLiteral("load.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    QStringList errors;
    QString loadPath;
};

TEST_F(SettingsMenuTest, SaveWritesTheSettingsLastRead)
{
    ASSERT_NO_FATAL_FAILURE(ReadController(kStandardProduct));
    Trigger("ActionSaveSettings");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QFile file(dir.filePath(QStringLiteral("saved.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(root.value("format").toString(), "korvante-settings");
    EXPECT_EQ(root.value("device").toObject().value("variant").toString(), "standard");
    const QJsonObject settings = root.value("settings").toObject();
    // 0x3E at address 93 and 0x80 at 94 give 0x3E80 = 62 * 256 + 128 = 16000.
    EXPECT_EQ(settings.value("modbus_current").toObject().value("value").toInt(), 16000);
    EXPECT_EQ(settings.value("modbus_current").toObject().value("label").toString(), "Modbus Ladestrom [mA]:");
    EXPECT_EQ(settings.size(), 35);
}

TEST_F(SettingsMenuTest, SaveBeforeAnyReadShowsAnErrorAndWritesNoFile)
{
    // Needed because a test that ran earlier in this process may have left its values in the
    // table.
    TRegister clears; // clears every valid flag of the shared table
    Trigger("ActionSaveSettings");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("saved.json"))));
}

TEST_F(SettingsMenuTest, LoadPutsTheValuesIntoTheInputsAndSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(ReadController(kStandardProduct));
    // Three settings are enough for a valid file; the others may be absent. 9000 differs from the
    // 16000 in the table, so Edit8 can only show it if the file's value was taken.
    loadPath = Write(R"({"format": "korvante-settings", "version": 1,
        "device": {"product_type": 1, "variant": "standard"},
        "settings": {"modbus_current": {"value": 9000}, "wake_trigger": {"value": 4}, "rs485_baud": {"value": 7}}})");
    Trigger("ActionLoadSettings");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(form->findChild<QLineEdit*>("Edit8")->text(), "9000");
    EXPECT_EQ(form->findChild<QComboBox*>("ComboBox25")->currentIndex(), 4);
    EXPECT_EQ(form->findChild<QComboBox*>("ComboBox11")->currentText(), "115200 Baud");
    // No job waiting and none running: the loaded values stay in the inputs.
    EXPECT_EQ(form->Manager().PendingJob(), JobCode::NoJob);
    EXPECT_EQ(form->Manager().Job(), JobCode::NoJob);
}

TEST_F(SettingsMenuTest, LoadRefusesAFileOfAnotherVariantOrAnyFaultWithAnErrorBox)
{
    ASSERT_NO_FATAL_FAILURE(ReadController(kStandardProduct));
    // A known text in the input, so that a refused file which still changed it would show up
    // below.
    form->findChild<QLineEdit*>("Edit8")->setText("16000");
    const QByteArray files[] = {
        R"({"format": "korvante-settings", "version": 1, "device": {"product_type": 2, "variant": "basic"},
            "settings": {"modbus_current": {"value": 9000}}})",
        R"({"format": "korvante-settings", "version": 1, "device": {"product_type": 1, "variant": "standard"},
            "settings": {"modbus_current": {"value": 99999}}})",
        "{",
    };
    for (const QByteArray& json : files) {
        // Cleared for each file, so a size of 1 means exactly one message for that file.
        errors.clear();
        loadPath = Write(json);
        Trigger("ActionLoadSettings");
        EXPECT_EQ(errors.size(), 1) << json.toStdString();
        EXPECT_EQ(form->findChild<QLineEdit*>("Edit8")->text(), "16000") << json.toStdString();
    }
}

} // namespace
