#pragma once
#include <gtest/gtest.h>

#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "LogLines.h"

// Works the controls of a window under test by their objectName, as a user would reach them. A
// fixture mixes it in and says which window through Root().
class FormDriver {
protected:
    virtual ~FormDriver() = default;
    virtual QObject* Root() const = 0;

    // The control of that name and type below the window; a failed expectation names it when missing.
    template <typename T = QWidget> T* W(const char* name) const
    {
        T* widget = Root()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Clicks a button as a program would: no mouse, no focus change.
    void Click(const char* button) const { W<QPushButton>(button)->click(); }
    // The lines of the window's log list, oldest first.
    QStringList LogLines() const { return ::LogLines(qobject_cast<QWidget*>(Root())); }
};
