// The main window's menu bar and the windows of their own it opens.
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <optional>
#include <vector>

#include "ChoiceKeys.h"
#include "Language.h"
#include "ListenBar.h"
#include "MainMenu.h"
#include "Manager.h"
#include "ScanWaitDialog.h"
#include "TrafficWindow.h"
#include "TrendSources.h"
#include "TrendWindow.h"
#include "Unit1.h"

// The main menu sits above the designed client area. A new entry is one more line here.
void TForm1::BuildMenu()
{
    constexpr const char* kFile = QT_TRANSLATE_NOOP("TMainMenu", "Datei");
    constexpr const char* kView = QT_TRANSLATE_NOOP("TMainMenu", "Ansicht");
    constexpr const char* kOptions = QT_TRANSLATE_NOOP("TMainMenu", "Optionen");
    constexpr const char* kHelp = QT_TRANSLATE_NOOP("TMainMenu", "Hilfe");
    // Like the buttons, an entry shows an error its handler raises in the error box.
    auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    const std::vector<MenuEntry> entries = {
        {kFile, QT_TRANSLATE_NOOP("TMainMenu", "Einstellungen sichern..."), "ActionSaveSettings", {},
            guarded(&TForm1::MenuSaveSettingsClick)},
        {kFile, QT_TRANSLATE_NOOP("TMainMenu", "Einstellungen laden..."), "ActionLoadSettings", {},
            guarded(&TForm1::MenuLoadSettingsClick)},
        {kFile, nullptr, "", {}, {}},
        {kFile, QT_TRANSLATE_NOOP("TMainMenu", "Aufzeichnung starten..."), "ActionRecordStart", {},
            guarded(&TForm1::MenuRecordStartClick)},
        {kFile, QT_TRANSLATE_NOOP("TMainMenu", "Aufzeichnung beenden"), "ActionRecordStop", {},
            guarded(&TForm1::MenuRecordStopClick)},
        {kFile, QT_TRANSLATE_NOOP("TMainMenu", "Aufzeichnung öffnen..."), "ActionRecordOpen", {},
            guarded(&TForm1::MenuRecordOpenClick)},
        {kFile, nullptr, "", {}, {}},
        {kFile, QT_TRANSLATE_NOOP("TMainMenu", "Log speichern..."), "ActionSaveLog", {},
            guarded(&TForm1::MenuSaveLogClick)},
        {kFile, nullptr, "", {}, {}},
        {kFile, QT_TRANSLATE_NOOP("TMainMenu", "Beenden"), "ActionQuit", {}, guarded(&TForm1::MenuQuitClick)},
        {kView, QT_TRANSLATE_NOOP("TMainMenu", "Datenverkehr..."), "ActionTraffic", QKeySequence(Qt::Key_F12),
            guarded(&TForm1::MenuTrafficClick)},
        {kView, QT_TRANSLATE_NOOP("TMainMenu", "Verlauf..."), "ActionTrend", {}, guarded(&TForm1::MenuTrendClick)},
        {kOptions, QT_TRANSLATE_NOOP("TMainMenu", "Update-Pakete bei Fehler wiederholen (bis zu 5-mal)"),
            "ActionUpdateRetries", {}, guarded(&TForm1::MenuUpdateRetriesClick)},
        {kHelp, QT_TRANSLATE_NOOP("TMainMenu", "Über..."), "ActionAbout", {}, guarded(&TForm1::MenuAboutClick)},
    };
    menuBar = InstallMainMenu(this, entries);
    findChild<QAction*>(QStringLiteral("ActionRecordStop"))->setEnabled(false);
    updateRetriesEntry = findChild<QAction*>(QStringLiteral("ActionUpdateRetries"));
    updateRetriesEntry->setCheckable(true);

    // Deutsch and English keep their own names in either language, so that each finds its own.
    QMenu* languages = AddSubmenu(menuBar->findChild<QMenu*>(QStringLiteral("MenuAnsicht")),
        QT_TRANSLATE_NOOP("TMainMenu", "Sprache"), "MenuSprache");
    auto* group = new QActionGroup(languages);
    const std::pair<TLanguage, const char*> choicesOfLanguage[]
        = {{TLanguage::German, "ActionLanguageGerman"}, {TLanguage::English, "ActionLanguageEnglish"}};
    for (const auto& [language, objectName] : choicesOfLanguage) {
        QAction* action = languages->addAction(
            language == TLanguage::German ? QStringLiteral("Deutsch") : QStringLiteral("English"));
        action->setObjectName(QString::fromLatin1(objectName));
        action->setCheckable(true);
        action->setChecked(InstalledLanguage() == language);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
            [this, language = language] { Guarded([this, language] { MenuLanguageClick(language); }); });
    }

    QMenu* framings = AddSubmenu(menuBar->findChild<QMenu*>(QStringLiteral("MenuOptionen")),
        QT_TRANSLATE_NOOP("TMainMenu", "Verbindung über TCP"), "MenuTcpFraming");
    auto* framingGroup = new QActionGroup(framings);
    const std::pair<bool, std::pair<const char*, const char*>> choicesOfFraming[]
        = {{false, {QT_TRANSLATE_NOOP("TMainMenu", "Modbus TCP"), "ActionFramingMbap"}},
            {true, {QT_TRANSLATE_NOOP("TMainMenu", "Modbus RTU über TCP (Geräteserver)"), "ActionFramingRtu"}}};
    for (const auto& [rtu, entry] : choicesOfFraming) {
        QAction* action = AddMenuEntry(framings, entry.first, entry.second);
        action->setCheckable(true);
        framingGroup->addAction(action);
        connect(action, &QAction::triggered, this,
            [this, rtu = rtu] { Guarded([this, rtu] { MenuTcpFramingClick(rtu); }); });
    }
    framings->addSeparator();
    connect(AddMenuEntry(framings, QT_TRANSLATE_NOOP("TMainMenu", "Modbus/TCP Security (TLS)..."), "ActionTls"),
        &QAction::triggered, this, [this] { Guarded([this] { MenuTlsClick(); }); });
    ShowTcpFraming();
    framings->addSeparator();
    QAction* scanWait
        = AddMenuEntry(framings, QT_TRANSLATE_NOOP("TMainMenu", "Wartezeit beim Scan..."), "ActionScanWait");
    connect(scanWait, &QAction::triggered, this, [this] {
        Guarded([this] {
            const uint32_t chosen = manager->ScanWaitMs(true);
            TScanWaitDialog dialog(chosen != 0 ? static_cast<int>(chosen) : TScanWaitDialog::kDefaultMs, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            manager->SetScanWaitMs(manager->ScanWaitMs(false), static_cast<uint32_t>(dialog.WaitMs()));
            Remember(ChoiceKeys::kScanWait, dialog.WaitMs());
        });
    });
}

void TForm1::MenuTlsClick()
{
    if (tlsDialog == nullptr) {
        tlsDialog = new TTlsDialog(tls, this);
        tlsDialog->chooseFile = [this](QString& path) { return chooseFile(path); };
        tlsDialog->onAccepted = [this](const TlsChoice& chosen) {
            tls.on = chosen.on;
            tls.caFile = chosen.caFile;
            tls.certFile = chosen.certFile;
            tls.keyFile = chosen.keyFile;
            if (choices)
                tls.Keep(*choices);
        };
    }
    tlsDialog->Show(tls);
    tlsDialog->show();
    tlsDialog->raise();
    tlsDialog->activateWindow();
}

void TForm1::MenuTcpFramingClick(bool rtu)
{
    rtuOverTcp = rtu;
    Remember(ChoiceKeys::kTcpFraming, rtu ? QStringLiteral("rtu") : QStringLiteral("mbap"));
    ShowTcpFraming();
}

// The choice is checked; while a connection is open it stays as that connection was made.
void TForm1::ShowTcpFraming()
{
    const bool open = IdTCPClient1 != nullptr && IdTCPClient1->Connected();
    for (const char* name : {"ActionFramingMbap", "ActionFramingRtu"}) {
        if (auto* action = menuBar->findChild<QAction*>(QString::fromLatin1(name))) {
            action->setChecked((QLatin1String(name) == QLatin1String("ActionFramingRtu")) == rtuOverTcp);
            action->setEnabled(!open);
        }
    }
}

void TForm1::MenuLanguageClick(TLanguage language)
{
    if (language == InstalledLanguage())
        return;
    if (!InstallLanguage(language))
        showError(tr("Die englischen Texte lassen sich nicht laden."));
    Remember(ChoiceKeys::kLanguage, LanguageCode(InstalledLanguage()));
}

void TForm1::MenuUpdateRetriesClick()
{
    const bool on = updateRetriesEntry->isChecked();
    manager->SetUpdateRetries(on ? kWindowUpdateRetries : 0);
    Remember(ChoiceKeys::kUpdateRetries, on);
}

void TForm1::MenuQuitClick()
{
    close();
}

void TForm1::MenuTrafficClick()
{
    if (trafficWindow == nullptr) {
        trafficWindow = new TTrafficWindow(*trace, this);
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
            trafficWindow->RestoreState({choices->value(QLatin1String(ChoiceKeys::kMonitorGeometry)).toByteArray(),
                number(ChoiceKeys::kMonitorFilter), number(ChoiceKeys::kMonitorSlave)});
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
        trendWindow = new TTrendWindow(trace->Trends(), true, this);
        trendWindow->showError = showError;
        trendWindow->chooseSaveFile = chooseSaveFile;
        trendWindow->installEventFilter(this);
        if (choices) {
            trendWindow->restoreGeometry(choices->value(QLatin1String(ChoiceKeys::kTrendGeometry)).toByteArray());
            trendWindow->SetChosenKeys(choices->value(QLatin1String(ChoiceKeys::kTrendKeys)).toStringList());
        }
    }
    trendWindow->show();
    trendWindow->raise();
    trendWindow->activateWindow();
}
