// "Optionen" > "Update-Pakete bei Fehler wiederholen": a checkable entry, off by default, kept in
// the remembered choices and handed to the manager as the retries of every update.
#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "Manager.h"
#include "QtApplication.h"
#include "Unit1.h"

namespace {

// A new fixture is built for each test, so the directory and its choices file start empty and
// nothing remembered in one test reaches the other.
class UpdateRetriesMenuTest : public ::testing::Test {
protected:
    std::shared_ptr<QSettings> Settings()
    {
        // Each call opens the same path again, which is how a later window gets to see what an
        // earlier one stored.
        return std::make_shared<QSettings>(dir.filePath(QStringLiteral("choices.ini")), QSettings::IniFormat);
    }
    static QAction* Entry(TForm1& form) { return form.findChild<QAction*>(QStringLiteral("ActionUpdateRetries")); }

    QTemporaryDir dir;
};

TEST_F(UpdateRetriesMenuTest, EntryIsOffByDefaultAndTheUpdateThenTriesNothingAgain)
{
    // The default has to hold both without any store and with a store that is still empty.
    for (const bool remembering : {false, true}) {
        SCOPED_TRACE(remembering ? "with remembered choices" : "without");
        TForm1 form;
        if (remembering)
            form.RememberChoicesIn(Settings());
        QAction* entry = Entry(form);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_FALSE(entry->isChecked());
        EXPECT_EQ(entry->text(), QString::fromUtf8("Update-Pakete bei Fehler wiederholen (bis zu 5-mal)"));
        EXPECT_EQ(form.Manager().UpdateRetries(), 0);
    }
}

TEST_F(UpdateRetriesMenuTest, CheckedEntryGivesFiveRetriesAndIsRememberedForTheNextStart)
{
    {
        // The block destroys this window before the next is built, which stands in for a restart
        // of the program.
        TForm1 form;
        form.RememberChoicesIn(Settings());
        Entry(form)->trigger();
        EXPECT_TRUE(Entry(form)->isChecked());
        EXPECT_EQ(form.Manager().UpdateRetries(), 5);
    }
    {
        TForm1 form;
        form.RememberChoicesIn(Settings());
        EXPECT_TRUE(Entry(form)->isChecked());
        EXPECT_EQ(form.Manager().UpdateRetries(), 5);
        // Switching off must be remembered too: the third window fails the test if the stored "on"
        // survives.
        Entry(form)->trigger();
        EXPECT_EQ(form.Manager().UpdateRetries(), 0);
    }
    TForm1 form;
    form.RememberChoicesIn(Settings());
    EXPECT_FALSE(Entry(form)->isChecked());
    EXPECT_EQ(form.Manager().UpdateRetries(), 0);
}

} // namespace
