#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <string>

#include "LogList.h"
#include "QtApplication.h"

namespace {

// The log list as the window places it, shown offscreen.
class LogListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setGeometry(807, 665, 402, 121);
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list.show();
    }
    void Append(int n, const std::string& text = "line ")
    {
        for (int i = 0; i < n; ++i)
            list.Model().Append(text + std::to_string(list.Model().rowCount()), 0);
    }
    // The view lays out added rows on its next pass of the event loop.
    void LaidOut() { QCoreApplication::processEvents(); }
    QScrollBar* Vertical() { return list.verticalScrollBar(); }
    bool LastRowShown()
    {
        const QRect last = list.visualRect(list.Model().index(list.Model().rowCount() - 1));
        return list.viewport()->rect().contains(last.bottomLeft());
    }

    TLogList list;
};

TEST_F(LogListTest, FollowsTheNewestLineOnlyWhileScrolledToTheEnd)
{
    Append(50);
    LaidOut();
    EXPECT_GT(Vertical()->maximum(), 0);
    EXPECT_EQ(Vertical()->value(), Vertical()->maximum());
    EXPECT_TRUE(LastRowShown());

    Vertical()->setValue(3); // the technician scrolls up to read
    Append(20);
    LaidOut();
    EXPECT_EQ(Vertical()->value(), 3);
    EXPECT_FALSE(LastRowShown());

    Vertical()->setValue(Vertical()->maximum());
    Append(1);
    LaidOut();
    EXPECT_EQ(Vertical()->value(), Vertical()->maximum());
    EXPECT_TRUE(LastRowShown());
}

TEST_F(LogListTest, ScrollsSidewaysToTheEndOfTheLongestLineWithoutShorteningIt)
{
    Append(3);
    LaidOut();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);

    const std::string longLine(300, 'W');
    list.Model().Append(longLine, 0);
    Append(2); // shorter lines after it: every row stays as wide as the longest
    LaidOut();
    const int longWidth = list.fontMetrics().horizontalAdvance(QString::fromStdString(longLine));
    EXPECT_GE(list.horizontalScrollBar()->maximum(), longWidth - list.viewport()->width());
    for (int row : {0, 3, 5})
        EXPECT_GE(list.visualRect(list.Model().index(row)).width(), longWidth) << row;

    list.Model().Clear();
    Append(1);
    LaidOut();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << "clearing forgets the long line";
}

TEST_F(LogListTest, CtrlCCopiesTheSelectedLinesTopToBottom)
{
    Append(5);
    LaidOut();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(list.Model().index(3)).center());
    QTest::mouseClick(
        list.viewport(), Qt::LeftButton, Qt::ControlModifier, list.visualRect(list.Model().index(1)).center());
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "line 1\nline 3");

    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "line 0\nline 1\nline 2\nline 3\nline 4");
    EXPECT_EQ(list.Model().rowCount(), 5) << "keys never change the log";
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(LogListTest, ContextMenuCopiesTheSelection)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows' offscreen platform a context menu's own loop does not end when it closes";
#endif
    Append(3);
    LaidOut();
    list.selectionModel()->select(list.Model().index(2), QItemSelectionModel::Select);
    QApplication::clipboard()->clear();
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            entries.push_back(action->text() + (action->isEnabled() ? "" : " (aus)"));
        menu->actions().first()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), list.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list.viewport(), &event);
    EXPECT_EQ(entries, QStringList({"Kopieren", QString::fromUtf8("Alles auswählen")}));
    EXPECT_EQ(QApplication::clipboard()->text(), "line 2");
}

} // namespace
