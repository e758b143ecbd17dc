// The main window's menu bar and the windows of their own it opens.
#include <QAction>
#include <QKeySequence>
#include <QSettings>
#include <optional>
#include <vector>

#include "ListenBar.h"
#include "MainMenu.h"
#include "Manager.h"
#include "TrafficWindow.h"
#include "TrendWindow.h"
#include "Unit1.h"

// The main menu sits above the designed client area. A new entry is one more line here.
void TForm1::BuildMenu()
{
    // Like the buttons, an entry shows an error its handler raises in the error box.
    auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    const std::vector<MenuEntry> entries = {
        {"Datei", "Einstellungen sichern...", "ActionSaveSettings", {}, guarded(&TForm1::MenuSaveSettingsClick)},
        {"Datei", "Einstellungen laden...", "ActionLoadSettings", {}, guarded(&TForm1::MenuLoadSettingsClick)},
        {"Datei", nullptr, "", {}, {}},
        {"Datei", "Aufzeichnung starten...", "ActionRecordStart", {}, guarded(&TForm1::MenuRecordStartClick)},
        {"Datei", "Aufzeichnung beenden", "ActionRecordStop", {}, guarded(&TForm1::MenuRecordStopClick)},
        {"Datei", "Aufzeichnung öffnen...", "ActionRecordOpen", {}, guarded(&TForm1::MenuRecordOpenClick)},
        {"Datei", nullptr, "", {}, {}},
        {"Datei", "Log speichern...", "ActionSaveLog", {}, guarded(&TForm1::MenuSaveLogClick)},
        {"Datei", nullptr, "", {}, {}},
        {"Datei", "Beenden", "ActionQuit", {}, guarded(&TForm1::MenuQuitClick)},
        {"Ansicht", "Datenverkehr...", "ActionTraffic", QKeySequence(Qt::Key_F12), guarded(&TForm1::MenuTrafficClick)},
        {"Ansicht", "Verlauf...", "ActionTrend", {}, guarded(&TForm1::MenuTrendClick)},
        {"Optionen", "Update-Pakete bei Fehler wiederholen (bis zu 5-mal)", "ActionUpdateRetries", {},
            guarded(&TForm1::MenuUpdateRetriesClick)},
        {"Hilfe", "Über...", "ActionAbout", {}, guarded(&TForm1::MenuAboutClick)},
    };
    menuBar = InstallMainMenu(this, entries);
    findChild<QAction*>(QStringLiteral("ActionRecordStop"))->setEnabled(false);
    updateRetriesEntry = findChild<QAction*>(QStringLiteral("ActionUpdateRetries"));
    updateRetriesEntry->setCheckable(true);
}

void TForm1::MenuUpdateRetriesClick()
{
    const bool on = updateRetriesEntry->isChecked();
    manager->SetUpdateRetries(on ? kWindowUpdateRetries : 0);
    Remember(QStringLiteral("update/retries"), on);
}

void TForm1::MenuQuitClick()
{
    close();
}

void TForm1::MenuTrafficClick()
{
    if (trafficWindow == nullptr) {
        trafficWindow = new TTrafficWindow(*traffic, this);
        trafficWindow->installEventFilter(this);
        trafficWindow->tcpEndpoints = [this](const std::string& link, QString& local, QString& peer) {
            const auto found = tcpEnds.find(link);
            if (found == tcpEnds.end())
                return false;
            local = found->second.first;
            peer = found->second.second;
            return true;
        };
        TListenBar& listen = trafficWindow->Listen();
        listen.ports = [this] {
            std::vector<std::string> listed;
            adapter->Enumerate(listed);
            QStringList names;
            for (const std::string& name : listed)
                names << QString::fromStdString(name);
            for (const QString& path : extraPorts) {
                if (!names.contains(path))
                    names << path;
            }
            return names;
        };
        listen.ownPort = [this] { return adapter->IsOpen() ? rememberedAdapter : QString(); };
        listen.RefreshPorts();
        if (choices) {
            const auto number = [this](const char* key) -> std::optional<int> {
                bool ok = false;
                const int value = choices->value(QLatin1String(key)).toInt(&ok);
                return ok ? std::optional<int>(value) : std::nullopt;
            };
            trafficWindow->RestoreState({choices->value(QStringLiteral("monitor/geometry")).toByteArray(),
                number("monitor/filter"), number("monitor/slave")});
        }
    }
    trafficWindow->show();
    trafficWindow->raise();
    trafficWindow->activateWindow();
}

void TForm1::MenuAboutClick()
{
    showAbout(AboutText());
}

void TForm1::MenuTrendClick()
{
    if (trendWindow == nullptr) {
        trendWindow = new TTrendWindow(*trend, true, this);
        trendWindow->showError = showError;
        trendWindow->chooseSaveFile = chooseSaveFile;
        trendWindow->installEventFilter(this);
        if (choices) {
            trendWindow->restoreGeometry(choices->value(QStringLiteral("trend/geometry")).toByteArray());
            trendWindow->SetChosenKeys(choices->value(QStringLiteral("trend/keys")).toStringList());
        }
    }
    trendWindow->show();
    trendWindow->raise();
    trendWindow->activateWindow();
}
