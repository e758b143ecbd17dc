#pragma once
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStatusBar>
#include <QString>
#include <QTimer>
#include <functional>

#include "FormDriver.h"
#include "JobCode.h"
#include "Manager.h"
#include "RunTicks.h"
#include "Unit1.h"

// Works the main window (TForm1, the fixture's Root()) as its tests ask of it again and again:
// the status line, whether the automatic refresh runs, letting the window's own timers run
// until something holds, and whether it is connected with nothing to do.
class MainWindowDriver : public FormDriver {
protected:
    TForm1& Form() const
    {
        auto* form = qobject_cast<TForm1*>(Root());
        EXPECT_NE(form, nullptr);
        return *form;
    }
    QString Status() const { return W<QStatusBar>("StatusBar1")->currentMessage(); }
    bool AutoRefreshOn() const { return W<QCheckBox>("CheckBox1")->isChecked() && W<QTimer>("Timer2")->isActive(); }
    // Lets the window's own timers run until `done` holds or `timeoutMs` has passed.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) const
    {
        return RunTicks([] {}, done, timeoutMs);
    }
    // Connected and no job running or waiting; a connection still pending is not idle yet.
    bool Idle() const
    {
        const TManager& manager = Form().Manager();
        return manager.IsConnected() && manager.Job() == JobCode::NoJob && manager.PendingJob() == JobCode::NoJob;
    }
};
