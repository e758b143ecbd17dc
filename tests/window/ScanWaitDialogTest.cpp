// "Optionen > Verbindung über TCP > Wartezeit beim Scan...": the dialog shows the wait the next
// scan over Modbus TCP takes (1000 ms, the window's 100 ticks, when none was chosen), hands a new
// one to the manager and keeps it in the remembered choices; a cancelled dialog changes nothing.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "ChoiceKeys.h"
#include "Manager.h"
#include "QtApplication.h"
#include "Unit1.h"

namespace {

class ScanWaitDialogTest : public ::testing::Test {
protected:
    std::shared_ptr<QSettings> Settings()
    {
        return std::make_shared<QSettings>(dir.filePath(QStringLiteral("choices.ini")), QSettings::IniFormat);
    }

    // Opens the entry's dialog, takes what it shows, types `typed` and ends it with OK or Cancel.
    // The wait it showed, -1 when no dialog came.
    static int Choose(TForm1& form, int typed, bool ok)
    {
        int shown = -1;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog->objectName() != "ScanWaitDialog")
                return;
            auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("SpinScanWait"));
            shown = spin->value();
            spin->setValue(typed);
            ok ? dialog->accept() : dialog->reject();
        });
        QAction* entry = form.findChild<QAction*>(QStringLiteral("ActionScanWait"));
        EXPECT_NE(entry, nullptr);
        if (entry != nullptr)
            entry->trigger();
        return shown;
    }

    QTemporaryDir dir;
};

TEST_F(ScanWaitDialogTest, EntrySitsUnderTcpAndShowsTheWindowsWaitByDefault)
{
    TForm1 form;
    form.RememberChoicesIn(Settings());
    QAction* entry = form.findChild<QAction*>(QStringLiteral("ActionScanWait"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QString::fromUtf8("Wartezeit beim Scan..."));
    EXPECT_TRUE(form.findChild<QMenu*>(QStringLiteral("MenuTcpFraming"))->actions().contains(entry));
    EXPECT_EQ(form.Manager().ScanWaitMs(true), 0u); // the window's 100 ticks
    EXPECT_EQ(Choose(form, 5000, false), 1000);
    EXPECT_EQ(form.Manager().ScanWaitMs(true), 0u);
    EXPECT_FALSE(Settings()->contains(QLatin1String(ChoiceKeys::kScanWait)));
}

TEST_F(ScanWaitDialogTest, ChosenWaitGoesToTheManagerAndIsRememberedForTheNextStart)
{
    {
        TForm1 form;
        form.RememberChoicesIn(Settings());
        EXPECT_EQ(Choose(form, 2500, true), 1000);
        EXPECT_EQ(form.Manager().ScanWaitMs(true), 2500u);
        EXPECT_EQ(form.Manager().ScanWaitMs(false), 0u); // RTU keeps its 20 ticks
    }
    TForm1 form;
    form.RememberChoicesIn(Settings());
    EXPECT_EQ(form.Manager().ScanWaitMs(true), 2500u);
    EXPECT_EQ(Choose(form, 1000, true), 2500);
    EXPECT_EQ(form.Manager().ScanWaitMs(true), 1000u);
}

TEST_F(ScanWaitDialogTest, RememberedValueOutOfRangeGivesTheDefault)
{
    const struct {
        const char* kept;
        uint32_t taken;
    } cases[] = {{"3000", 3000}, {"99", 1000}, {"60001", 1000}, {"lang", 1000}, {"", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        Settings()->setValue(QLatin1String(ChoiceKeys::kScanWait), QString::fromLatin1(c.kept));
        TForm1 form;
        form.RememberChoicesIn(Settings());
        EXPECT_EQ(form.Manager().ScanWaitMs(true), c.taken);
    }
}

} // namespace
