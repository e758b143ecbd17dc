#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "FakeTcpClient.h"
#include "InMemoryController.h"
#include "Language.h"
#include "LineSettings.h"
#include "MainWindowDriver.h"
#include "Manager.h"
#include "QtApplication.h"
#include "Register.h"
#include "Traffic.h"
#include "TrafficWindow.h"
#include "Unit1.h"

using enum JobCode;

namespace {

constexpr uint8_t kControllerSlave = 5; // the address the scan finds

// The real window over an adapter driver with a controller behind it; error boxes and
// dialogs are recorded instead of shown.
class WindowTest : public ::testing::Test, protected MainWindowDriver {
protected:
    QObject* Root() const override { return form.get(); }

    void SetUp() override
    {
        controller.SetIdentity(1, 1, 4, 0x10);
        form = std::make_unique<TForm1>(&bus, nullptr);
        form->showError = [this](const QString& message) { errors.push_back(message); };
    }

    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            form->Timer1Timer();
    }
    // Ticks until the current job and the pending request are both done (bounded).
    void RunUntilIdle()
    {
        for (int i = 0; i < 5000 && (form->Manager().Job() != NoJob || form->Manager().PendingJob() != NoJob); ++i)
            form->Timer1Timer();
        ASSERT_EQ(form->Manager().Job(), NoJob);
    }

    // The technician's way: list adapters, pick one, scan, pick the controller, connect.
    void ConnectThroughScan()
    {
        Click("SpeedButton7");
        W<QListWidget>("ListBox2")->setCurrentRow(0);
        Click("SpeedButton8");
        for (int i = 0; i < 5000 && Status() != "Scan beendet."; ++i)
            form->Timer1Timer();
        ASSERT_EQ(Status(), "Scan beendet.");
        W<QListWidget>("ListBox1")->setCurrentRow(0);
        Click("ButtonUseDevice");
        Ticks(1);
        RunUntilIdle();
        ASSERT_TRUE(form->Manager().IsConnected());
    }

    // Shown and active, connected through the scan, with the settings tab in front.
    void ConnectOnTheSettingsTab()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_NO_FATAL_FAILURE(ConnectThroughScan());
        W<QTabWidget>("PageControl1")->setCurrentWidget(W("TabSheet3"));
    }

    size_t IdentityReads(size_t from = 0) const
    {
        size_t n = 0;
        for (size_t i = from; i < controller.requests.size(); ++i)
            n += controller.requests[i] == Request{kControllerSlave, 3, 1, 12};
        return n;
    }

    std::string TempFile(const char* name, size_t size)
    {
        const std::string path = (dir.path() + "/" + name).toStdString();
        std::ofstream(path, std::ios::binary) << std::string(size, '\x5A');
        return path;
    }

    InMemoryController controller{kControllerSlave};
    BusDriver bus{controller};
    std::unique_ptr<TForm1> form;
    std::vector<QString> errors;
    QTemporaryDir dir;
};

struct Placement {
    const char* name;
    int x, y, width, height; // width or height -1: the label sizes itself
    const char* text; // nullptr: not checked
    int pointSize;
    bool bold;
};

QString TextOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    return QString();
}

// The first kClientAreaRows rows are the controls placed directly on the client area.
constexpr size_t kClientAreaRows = 19;

constexpr Placement kPlacements[] = {
    // client area of the window
    {"PageControl1", 8, 8, 795, 657, nullptr, 10, true},
    {"PageControl2", 812, 8, 402, 265, nullptr, 8, false},
    {"Label3", 812, 279, 276, 19, "5. Gerät (Ladesteuerung) wählen:", 12, true},
    {"ListBox1", 811, 304, 401, 203, nullptr, 8, false},
    {"ButtonUseDevice", 811, 513, 141, 41, "6. Gerät verbinden", 10, true},
    {"SpeedButton9", 1096, 624, 113, 35, "Log löschen", 8, false},
    {"Label5", 809, 643, 28, 16, "Log:", 10, true},
    {"LogMemo", 807, 665, 402, 121, nullptr, 8, false},
    {"SpeedButton6", 8, 671, 317, 41, "Änderungen übernehmen", 10, true},
    {"SpeedButton11", 486, 671, 149, 41, "Bootloader starten", 10, true},
    {"SpeedButton4", 650, 671, 149, 41, "Firmware starten", 10, true},
    {"SpeedButton5", 204, 718, 121, 41, "Auslesen", 10, true},
    {"SpeedButton3", 486, 718, 149, 41, "Fehler zurücksetzen", 10, true},
    {"SpeedButton1", 650, 718, 149, 41, "Firmware-Update", 10, true},
    {"CheckBox1", 5, 731, 193, 17, "Automatisch aktualisieren", 10, true},
    {"Edit1", 5, 765, 763, 21, "", 8, false},
    {"SpeedButton2", 774, 765, 25, 21, "...", 10, true},
    {"ProgressBar1", 8, 792, 1201, 17, nullptr, 8, false},
    {"StatusBar1", 0, 817, 1217, 28, nullptr, 8, false},
    // tab "Status"
    {"Label51", 16, 34, -1, 16, "Aktive Software:", 10, false},
    {"Label52", 220, 34, -1, 16, "", 10, true},
    {"Label60", 16, 122, -1, 16, "Seriennummer:", 10, false},
    {"Label59", 220, 122, -1, 16, "", 10, true},
    {"Label18", 16, 227, -1, 16, "Fehlerzustand:", 10, false},
    {"Label19", 220, 227, -1, 16, "", 10, true},
    {"Label32", 16, 337, -1, 16, "Gültiger Ladestrom [mA]:", 10, false},
    {"Label28", 16, 457, -1, 16, "Schaltunit Temperatur [°C]:", 10, false},
    {"Label29", 220, 457, -1, 16, "", 10, true},
    {"Label68", 285, 457, -1, 16, "255 = undefiniert", 10, false},
    {"Label45", 15, 512, -1, 16, "Externer Taster gedrückt:", 10, false},
    {"Label90", 15, 578, -1, 16, "Phasenumschaltung Modul:", 10, false},
    {"Label92", 16, 600, -1, 16, "Hardware-Revision:", 10, false},
    {"Label107", 401, 512, -1, 16, "", 10, false},
    {"Label108", 552, 512, -1, 16, "", 10, true},
    {"Label96", 401, 578, -1, 16, "Brand Name:", 10, false},
    {"Label94", 401, 600, -1, 16, "Brand Ladestrom:", 10, false},
    {"Label95", 552, 600, -1, 16, "", 10, true},
    // tab "Einstellungen"
    {"Label85", 16, 26, -1, 16, "Wake-Sequenz Trigger:", 10, false},
    {"ComboBox25", 220, 23, 541, 24, nullptr, 10, true},
    {"Label9", 15, 296, -1, 16, "RGBW-Helligkeit:", 10, false},
    {"ComboBox14", 220, 353, 253, 24, nullptr, 10, true},
    {"Label10", 16, 417, -1, 16, "Modbus Ladestrom [mA]:", 10, false},
    {"Edit8", 220, 416, 71, 20, "", 10, true},
    {"ComboBox17", 312, 413, 161, 24, nullptr, 10, true},
    {"Label12", 16, 477, -1, 16, "Strom Profil 1 (Standard) [A]:", 10, false},
    {"Edit10", 250, 476, 41, 20, "", 10, true},
    {"Label13", 16, 507, -1, 16, "Strom Profil 2 [A]:", 10, false},
    {"Label67", 136, 507, -1, 16, "255 = deaktiviert", 10, false},
    {"Label100", 136, 597, -1, 16, "255 = deaktiviert", 10, false},
    {"Edit14", 250, 596, 41, 20, "", 10, true},
    {"ComboBox23", 312, 593, 161, 24, nullptr, 10, true},
    {"Label72", 496, 596, -1, 16, "Aktives Ladeprofil:", 10, false},
    {"ComboBox15", 618, 593, 63, 24, nullptr, 10, true},
    {"GroupBox2", 488, 353, 273, 228, "RGBW-Beleuchtungs Farben:", 10, true},
    {"Label69", 196, 21, -1, 16, "Echt Weiß", 10, false},
    {"Label17", 17, 45, -1, 16, "RGBW-LED 1:", 10, false},
    {"Label34", 128, 40, 49, 26, "", 10, true},
    {"Edit2", 204, 43, 41, 20, "", 10, true},
    {"Label64", 17, 139, -1, 16, "RGBW-LED 4:", 10, false},
    {"Label38", 128, 136, 49, 26, "", 10, true},
    {"Edit5", 204, 139, 41, 20, "", 10, true},
    {"Memo2", 13, 176, 246, 38, nullptr, 10, true},
    // tab "RS485-Parameter"
    {"Label65", 16, 34, -1, 16, "RS485 Baud:", 10, false},
    {"ComboBox11", 220, 31, 461, 24, nullptr, 10, true},
    {"Label66", 16, 64, -1, 16, "RS485 Parität / Stop:", 10, false},
    {"ComboBox12", 220, 61, 461, 24, nullptr, 10, true},
    {"Label70", 16, 104, -1, 16, "Modbus Adresse:", 10, false},
    {"Edit6", 220, 101, 53, 20, "", 10, true},
    {"SpeedButton10", 544, 112, 137, 40, "Übernehmen", 10, true},
    // tab "Modbus RTU"
    {"SpeedButton7", 270, 9, 113, 35, "1. Aktualisieren", 8, false},
    {"Label1", 3, 25, 156, 19, "2. Adapter wählen:", 12, true},
    {"ListBox2", 3, 50, 382, 103, nullptr, 10, true},
    {"Label2", 3, 159, 258, 19, "3. Baud und Parameter wählen:", 12, true},
    {"ComboBox1", 3, 184, 190, 21, nullptr, 8, false},
    {"ComboBox2", 3, 211, 190, 21, nullptr, 8, false},
    {"SpeedButton8", 272, 197, 113, 35, "4. Scan starten", 8, false},
    // tab "Modbus TCP"
    {"Label80", 11, 25, 172, 19, "1. Host / IP-Adresse:", 12, true},
    {"Edit7", 201, 27, 184, 21, "192.168.1.100", 8, false},
    {"Label81", 11, 59, 61, 19, "2. Port:", 12, true},
    {"Edit15", 201, 54, 184, 21, "8899", 8, false},
    {"SpeedButton12", 9, 103, 113, 35, "3. Verbinden", 8, false},
    {"SpeedButton13", 137, 103, 113, 35, "Trennen", 8, false},
    {"Label82", 14, 155, 48, 16, "Status:", 10, true},
    {"Label83", 78, 155, 106, 16, "Nicht verbunden", 10, true},
    {"SpeedButton14", 278, 199, 113, 35, "4. Scan starten", 8, false},
};

TEST_F(WindowTest, ComponentsStandWhereTheDesignPutsThemWithTheirTextsAndFonts)
{
    QWidget* client = W("ClientArea");
    ASSERT_NE(client, nullptr);
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        QWidget* widget = W(p.name);
        ASSERT_NE(widget, nullptr);
        if (&p - kPlacements < static_cast<std::ptrdiff_t>(kClientAreaRows)) {
            EXPECT_EQ(widget->parentWidget(), client);
        }
        EXPECT_EQ(widget->x(), p.x);
        EXPECT_EQ(widget->y(), p.y);
        if (p.width >= 0) {
            EXPECT_EQ(widget->width(), p.width);
        }
        EXPECT_EQ(widget->height(), p.height);
        if (p.text) {
            EXPECT_EQ(TextOf(widget), QString::fromUtf8(p.text));
        }
        EXPECT_EQ(widget->font().family(), "Tahoma");
        EXPECT_EQ(widget->font().pointSize(), p.pointSize);
        EXPECT_EQ(widget->font().bold(), p.bold);
    }
}

// The menu bar sits above the designed 1217 x 845 client area, as a classic main menu sits
// outside a form's client area: the window grows by its height and every control keeps
// its place relative to the client area.
TEST_F(WindowTest, MenuBarSitsAboveTheDesignedClientAreaWhoseControlsKeepTheirPlaces)
{
    form->show();
    auto* bar = W<QMenuBar>("MenuBar");
    QWidget* client = W("ClientArea");
    ASSERT_TRUE(bar && client);
    const int barHeight = bar->height();
    EXPECT_GT(barHeight, 10);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 1217, barHeight));
    EXPECT_EQ(client->geometry(), QRect(0, barHeight, 1217, 845));
    EXPECT_EQ(form->size(), QSize(1217, 845 + barHeight));
    EXPECT_EQ(form->minimumSize(), form->size());
    EXPECT_EQ(form->maximumSize(), form->size());
    EXPECT_TRUE(bar->isVisible());
    for (size_t k = 0; k < kClientAreaRows; ++k) {
        const Placement& p = kPlacements[k];
        SCOPED_TRACE(p.name);
        QWidget* widget = W(p.name);
        EXPECT_EQ(widget->mapTo(form.get(), QPoint(0, 0)), QPoint(p.x, p.y + barHeight));
        EXPECT_TRUE(widget->isVisible());
    }
    // Nothing else sits on the window itself, so nothing can cover the menu bar.
    for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) {
            EXPECT_TRUE(child == bar || child == client) << child->objectName().toStdString();
        }
    }
}

TEST_F(WindowTest, MenusOfferTheirEntriesInOrder)
{
    auto* bar = W<QMenuBar>("MenuBar");
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    QStringList entries;
    for (QAction* menuAction : bar->actions()) {
        menus << menuAction->text();
        for (QAction* entry : menuAction->menu()->actions())
            entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    }
    EXPECT_EQ(menus, QStringList({"Datei", "Ansicht", "Optionen", "Hilfe"}));
    EXPECT_EQ(entries,
        QStringList({"Einstellungen sichern...", "Einstellungen laden...", "-", "Aufzeichnung starten...",
            "Aufzeichnung beenden", QString::fromUtf8("Aufzeichnung öffnen..."), "-", "Log speichern...", "-",
            "Beenden", "Datenverkehr...", "Verlauf...", "Sprache",
            "Update-Pakete bei Fehler wiederholen (bis zu 5-mal)", QString::fromUtf8("Verbindung über TCP"),
            QString::fromUtf8("Über...")}));
    EXPECT_EQ(W<QAction>("ActionTraffic")->shortcut(), QKeySequence(Qt::Key_F12));
    const QList<QAction*> languages = W<QMenu>("MenuSprache")->actions();
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(languages[0]->text(), "Deutsch");
    EXPECT_EQ(languages[1]->text(), "English");
    EXPECT_TRUE(languages[0]->isChecked());
    EXPECT_FALSE(languages[1]->isChecked());
}

// Everything a user sees of the window: every control's text, tool tip, state and items, the
// tabs, the menus and the status line, one line each.
QStringList Snapshot(QWidget* form)
{
    QStringList lines;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (widget->objectName().startsWith("qt_"))
            continue; // Qt's own parts of a control, laid out when first shown
        QString line = widget->objectName() + " " + TextOf(widget) + " | " + widget->toolTip() + " | "
            + (widget->isEnabled() ? "on" : "off") + " " + QString::number(widget->width());
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < box->count(); ++i)
                line += " / " + box->itemText(i);
            line += " @" + QString::number(box->currentIndex());
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                line += " / " + tabs->tabText(i);
        }
        lines << line;
    }
    for (QAction* action : form->findChildren<QAction*>())
        lines << action->objectName() + " " + action->text() + (action->isChecked() ? " checked" : "");
    lines << form->windowTitle() << form->findChild<QStatusBar*>("StatusBar1")->currentMessage();
    return lines;
}

// The lines of `after` that differ from `before`, for a readable failure.
std::string Differences(const QStringList& before, const QStringList& after)
{
    std::string text;
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        const QString was = before.value(i);
        const QString is = after.value(i);
        if (was != is)
            text += "- " + was.toStdString() + "\n+ " + is.toStdString() + "\n";
    }
    return text;
}

// Switches as the menu does and lets the posted change of language arrive.
void Choose(QWidget* form, const char* entry)
{
    form->findChild<QAction*>(entry)->trigger();
    QApplication::processEvents();
}

TEST_F(WindowTest, SwitchingToEnglishAndBackBeforeAnyReadRestoresEveryGermanTextAndState)
{
    struct Restore {
        ~Restore() { InstallLanguage(TLanguage::German); }
    } restore;
    const QStringList german = Snapshot(form.get());
    Choose(form.get(), "ActionLanguageEnglish");
    EXPECT_EQ(Status(), "Please connect to a device!");
    EXPECT_EQ(W<QLabel>("Label83")->text(), "Not connected");
    EXPECT_EQ(W<QLabel>("Label18")->text(), "Fault state:");
    EXPECT_EQ(W<QLineEdit>("Edit7")->text(), "192.168.1.100");
    EXPECT_EQ(W<QLineEdit>("Edit15")->text(), "8899");
    EXPECT_EQ(W<QComboBox>("ComboBox12")->currentIndex(), -1);
    EXPECT_EQ(W<QMenu>("MenuDatei")->title(), "File");
    EXPECT_TRUE(W<QAction>("ActionLanguageEnglish")->isChecked());
    Choose(form.get(), "ActionLanguageGerman");
    EXPECT_EQ(Differences(german, Snapshot(form.get())), "");
    EXPECT_TRUE(controller.requests.empty());
}

TEST_F(WindowTest, SwitchingWhileConnectedKeepsEntriesAndChoicesAndSendsNothing)
{
    struct Restore {
        ~Restore() { InstallLanguage(TLanguage::German); }
    } restore;
    ASSERT_NO_FATAL_FAILURE(ConnectThroughScan());
    W<QCheckBox>("CheckBox1")->setChecked(false);
    RunUntilIdle();
    auto* box = W<QComboBox>("ComboBox3");
    const int chosen = box->currentIndex();
    ASSERT_GE(chosen, 0);
    auto* edit = W<QLineEdit>("Edit10");
    edit->setText("23");
    emit edit->textEdited("23");
    const QStringList german = Snapshot(form.get());
    const size_t requests = controller.requests.size();
    const QString status = W<QLabel>("Label19")->text();
    const QString caption = W<QLabel>("Label28")->text();
    const QString lastItem = box->itemText(box->count() - 1);

    Choose(form.get(), "ActionLanguageEnglish");
    EXPECT_EQ(edit->text(), "23");
    EXPECT_EQ(W<QPushButton>("SpeedButton6")->text(), "Apply changes");
    // The value texts, the choice box items and the variant's captions come from the tables.
    for (const auto& [shown, context, source] : {std::tuple{W<QLabel>("Label19")->text(), "ValueTexts", status},
             std::tuple{W<QLabel>("Label28")->text(), "Catalog", caption},
             std::tuple{box->itemText(box->count() - 1), "ValueTexts", lastItem}}) {
        EXPECT_NE(shown, source);
        EXPECT_EQ(shown, QCoreApplication::translate(context, source.toUtf8().constData()));
    }
    EXPECT_EQ(box->currentIndex(), chosen);
    Ticks(50);
    Choose(form.get(), "ActionLanguageGerman");
    Ticks(50);
    EXPECT_EQ(Differences(german, Snapshot(form.get())), "");
    EXPECT_EQ(controller.requests.size(), requests);
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, F12OpensTheTrafficMonitorWhileTheMenuIsClosed)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows' offscreen platform never makes a window active, so no shortcut reaches it";
#endif
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F11);
    EXPECT_EQ(form->TrafficWindow(), nullptr);
    QTest::keyClick(form.get(), Qt::Key_F12);
    ASSERT_NE(form->TrafficWindow(), nullptr);
    EXPECT_TRUE(form->TrafficWindow()->isVisible());
}

TEST_F(WindowTest, AboutNamesTheVersionTheCommitAndTheQtVersion)
{
    QStringList shown;
    form->showAbout = [&](const QString& text) { shown << text; };
    W<QAction>("ActionAbout")->trigger();
    ASSERT_EQ(shown.size(), 1);
    const QStringList lines = shown[0].split('\n');
    EXPECT_TRUE(lines.contains("Version: 1.01")) << shown[0].toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Qt-Version: ") + qVersion())) << shown[0].toStdString();
    const QStringList commit = lines.filter(QRegularExpression("^Git-Commit: ([0-9a-f]{7,40}|unbekannt)$"));
    EXPECT_EQ(commit.size(), 1) << shown[0].toStdString();
}

TEST_F(WindowTest, TrafficEntryOpensTheMonitorAsAWindowOfItsOwnThatShowsTheScan)
{
    ASSERT_EQ(form->TrafficWindow(), nullptr);
    ConnectThroughScan();
    W<QAction>("ActionTraffic")->trigger();
    TTrafficWindow* monitor = form->TrafficWindow();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_TRUE(monitor->isWindow());
    EXPECT_EQ(monitor->windowTitle(), "Datenverkehr");
    EXPECT_FALSE(monitor->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The scan's probes and the connection's reads, each request answered on the adapter.
    const TTraffic& traffic = form->Traffic();
    const TrafficCounters& counters = traffic.Counters();
    EXPECT_EQ(counters.Count(FrameOutcome::Sent), controller.requests.size());
    EXPECT_EQ(counters.Count(FrameOutcome::Ok) + counters.Count(FrameOutcome::TimedOut), controller.requests.size());
    ASSERT_GT(traffic.Size(), 0u);
    const TrafficEntry& first = *traffic.At(traffic.FirstSequence());
    EXPECT_EQ(traffic.Text(first, TTraffic::Link), BusDriver::kSerial);
    EXPECT_EQ(traffic.Text(first, TTraffic::Meaning), QString::fromUtf8("Identität lesen").toStdString());

    // Triggered again, the same window comes back.
    monitor->hide();
    W<QAction>("ActionTraffic")->trigger();
    EXPECT_EQ(form->TrafficWindow(), monitor);
    EXPECT_TRUE(monitor->isVisible());
}

TEST_F(WindowTest, LogIsSavedWithTheTimeOfEachLineAndAFailedSaveKeepsEverything)
{
    ConnectThroughScan();
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    Click("SpeedButton1");
    Click("SpeedButton1");
    const QStringList shown = LogLines();
    ASSERT_EQ(shown.size(), 2);

    struct Case {
        QString path;
        bool written;
    };
    const Case cases[] = {
        {dir.path() + "/missing/log.txt", false}, // a folder that does not exist
        {dir.path(), false}, // a folder, not a file
        {dir.path() + "/log.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        errors.clear();
        form->chooseSaveFile = [&](QString& path, const QString&) {
            path = c.path;
            return true;
        };
        W<QAction>("ActionSaveLog")->trigger();
        EXPECT_EQ(LogLines(), shown) << "the log list keeps its lines";
        if (!c.written) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].contains(c.path)) << errors[0].toStdString();
            continue;
        }
        EXPECT_TRUE(errors.empty());
        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[2], "");
        for (int k = 0; k < 2; ++k) {
            const QDateTime at = QDateTime::fromString(lines[k].left(23), "yyyy-MM-dd HH:mm:ss.zzz");
            ASSERT_TRUE(at.isValid()) << lines[k].toStdString();
            EXPECT_GE(at, before);
            EXPECT_LE(at, QDateTime::currentDateTime());
            EXPECT_EQ(lines[k].mid(23), "  " + shown[k]);
        }
    }

    // A cancelled dialog writes nothing; "Log löschen" also forgets the saved times.
    form->chooseSaveFile = [](QString&, const QString&) { return false; };
    W<QAction>("ActionSaveLog")->trigger();
    EXPECT_TRUE(errors.empty());
    Click("SpeedButton9");
    ASSERT_TRUE(form->SaveLog(dir.path() + "/empty.txt"));
    QFile empty(dir.path() + "/empty.txt");
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_TRUE(empty.readAll().isEmpty());
}

TEST_F(WindowTest, WindowHasAFixedClientAreaTitleAndDefaultFont)
{
    EXPECT_EQ(W("ClientArea")->size(), QSize(1217, 845));
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "KORVANTE Modbus-Master - EV Ampliva Ladesteuerung v1.01");
    EXPECT_EQ(form->font().family(), "Tahoma");
    EXPECT_EQ(form->font().pointSize(), 8);
    EXPECT_FALSE(W<QStatusBar>("StatusBar1")->isSizeGripEnabled());
}

TEST_F(WindowTest, TabPagesCarryTheirNamesAndTheFirstOfEachIsShown)
{
    struct Tabs {
        const char* control;
        std::vector<std::pair<const char*, const char*>> pages; // objectName, tab text
    };
    const Tabs tabs[] = {
        {"PageControl1", {{"Status", "Status"}, {"TabSheet3", "Einstellungen"}, {"TabSheet1", "RS485-Parameter"}}},
        {"PageControl2", {{"TabSheet2", "Modbus RTU"}, {"TabSheet4", "Modbus TCP"}}},
    };
    for (const Tabs& t : tabs) {
        auto* control = W<QTabWidget>(t.control);
        ASSERT_EQ(control->count(), int(t.pages.size()));
        EXPECT_EQ(control->currentIndex(), 0);
        for (int i = 0; i < control->count(); ++i) {
            EXPECT_EQ(control->widget(i)->objectName(), t.pages[i].first);
            EXPECT_EQ(control->tabText(i), QString::fromUtf8(t.pages[i].second));
        }
    }
}

TEST_F(WindowTest, ChoiceBoxesOfferTheirEntriesAndStartSelections)
{
    auto entries = [](QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    EXPECT_EQ(entries(W<QComboBox>("ComboBox1")),
        QStringList({"0: 2400 Baud", "1: 4800 Baud", "2: 9600 Baud", "3: 19200 Baud", "4: 38400 Baud", "5: 57600 Baud",
            "6: 75000 Baud", "7: 115200 Baud"}));
    EXPECT_EQ(W<QComboBox>("ComboBox1")->currentIndex(), 2);
    EXPECT_EQ(entries(W<QComboBox>("ComboBox2")),
        QStringList({QString::fromUtf8("0: Keine Parität / 1 Stop-Bit"),
            QString::fromUtf8("1: Keine Parität / 2 Stop-Bits"), QString::fromUtf8("2: Grade Parität / 1 Stop-Bit"),
            QString::fromUtf8("3: Ungerade Parität / 1 Stop-Bit")}));
    EXPECT_EQ(W<QComboBox>("ComboBox2")->currentIndex(), 0);
    // The design's entries and start selections are the link's line tables, numbered.
    ASSERT_EQ(W<QComboBox>("ComboBox1")->count(), kLineSpeedCount);
    for (int i = 0; i < kLineSpeedCount; ++i)
        EXPECT_EQ(W<QComboBox>("ComboBox1")->itemText(i),
            QStringLiteral("%1: %2").arg(i).arg(QString::fromUtf8(kLineSpeeds[i].text)));
    ASSERT_EQ(W<QComboBox>("ComboBox2")->count(), kLineFormatCount);
    for (int i = 0; i < kLineFormatCount; ++i)
        EXPECT_EQ(W<QComboBox>("ComboBox2")->itemText(i),
            QStringLiteral("%1: %2").arg(i).arg(QString::fromUtf8(kLineFormats[i].text)));
    EXPECT_EQ(W<QComboBox>("ComboBox1")->currentIndex(), kDefaultLineSpeed);
    EXPECT_EQ(W<QComboBox>("ComboBox2")->currentIndex(), kDefaultLineFormat);
    EXPECT_EQ(entries(W<QComboBox>("ComboBox12")), QStringList({""}));
    EXPECT_EQ(W<QComboBox>("ComboBox12")->currentIndex(), -1) << "nothing selected, so a save keeps the parity";

    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->isEditable());
        const QString name = box->objectName();
        if (name != "ComboBox1" && name != "ComboBox2" && name != "ComboBox12") {
            EXPECT_EQ(box->count(), 0);
        }
    }
    EXPECT_EQ(form->findChildren<QComboBox*>().size(), 25);
}

TEST_F(WindowTest, EditsTakeOnlyWhatTheirLimitsAllow)
{
    struct Limit {
        const char* edit;
        int maxLength; // 0: none of its own
        bool digitsOnly;
        const char* typed;
        const char* kept;
    };
    const Limit limits[] = {
        {"Edit6", 2, true, "1a23", "12"},
        {"Edit2", 3, true, "2x551", "255"},
        {"Edit5", 3, true, "99-9", "999"},
        {"Edit10", 3, true, "16A0", "160"},
        {"Edit14", 3, true, "3200", "320"},
        {"Edit8", 5, true, "16.000 0", "16000"},
        {"Edit9", 5, true, "600000", "60000"},
        {"Edit15", 0, true, "88 99x", "8899"},
        {"Edit1", 0, false, "/tmp/a b.bin", "/tmp/a b.bin"},
        {"Edit7", 0, false, "ev-host.local", "ev-host.local"},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.edit);
        auto* edit = W<QLineEdit>(l.edit);
        EXPECT_EQ(edit->maxLength(), l.maxLength ? l.maxLength : 32767);
        EXPECT_EQ(edit->validator() != nullptr, l.digitsOnly);
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(l.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(l.kept));
    }
}

TEST_F(WindowTest, ButtonsNeverTakeTheFocus)
{
    const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    EXPECT_EQ(buttons.size(), 15);
    for (QPushButton* button : buttons)
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
}

TEST_F(WindowTest, StartsWithTheDesignedTextsEmptyListsAndRunningTimers)
{
    EXPECT_EQ(Status(), QString::fromUtf8("Bitte Verbindung zu einem Gerät aufbauen!"));
    EXPECT_EQ(W<QLabel>("Label83")->text(), "Nicht verbunden");
    EXPECT_EQ(W<QListWidget>("ListBox1")->count(), 0);
    EXPECT_EQ(W<QListWidget>("ListBox2")->count(), 0);
    EXPECT_TRUE(LogLines().isEmpty());
    auto* logList = W<QAbstractItemView>("LogMemo");
    EXPECT_EQ(logList->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(logList->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(logList->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(W<QCheckBox>("CheckBox1")->isChecked());
    auto* progress = W<QProgressBar>("ProgressBar1");
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
    EXPECT_EQ(progress->value(), 0);
    auto* memo = W<QPlainTextEdit>("Memo2");
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), "\"RGBW-Beleuchtung\" auf \n\"Durch Anwender gesteuert\".");

    auto* tick = form->findChild<QTimer*>("Timer1");
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->isActive());
    EXPECT_EQ(tick->interval(), 10);
    EXPECT_EQ(tick->timerType(), Qt::PreciseTimer);
    auto* refresh = form->findChild<QTimer*>("Timer2");
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->isActive());
    EXPECT_EQ(refresh->interval(), 10); // one tick: a request is only taken up at a tick

    for (const char* swatch : {"Label34", "Label36", "Label37", "Label38"}) {
        auto* label = W<QLabel>(swatch);
        EXPECT_TRUE(label->autoFillBackground());
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 128, 0)) << swatch;
    }
}

TEST_F(WindowTest, HintsExplainTheFaultCodesAndTheCurrentAndStayUpThirtySeconds)
{
    EXPECT_EQ(W<QLabel>("Label19")->toolTip(),
        QString::fromUtf8("0: Kein Fehler\n1: Fehler CP-Control\n2: Fehler CP Guard\n"
                          "3: Schaltunit hat abgeworfen (Z.b. Diffsensor ausgelöst)\n"
                          "4: Schaltunit Kontakt-Klebung"));
    EXPECT_EQ(W<QLabel>("Label33")->toolTip(), "Ladestrom in mA");
    EXPECT_EQ(W<QLabel>("Label50")->toolTip(), "Ladestrom in mA");
    EXPECT_EQ(W("Label19")->toolTipDuration(), 30000);
    EXPECT_EQ(W("Label33")->toolTipDuration(), 30000);
}

TEST_F(WindowTest, AutomaticRefreshRequestsNothingWhileUnconnected)
{
    form->show();
    EXPECT_EQ(W<QLabel>("Label83")->text(), "Nicht verbunden"); // the RTU tab's show found no TCP link
    for (int i = 0; i < 50; ++i) {
        form->Timer2Timer();
        form->Timer1Timer();
    }
    EXPECT_TRUE(controller.requests.empty());
    EXPECT_EQ(form->Manager().PendingJob(), NoJob);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_TRUE(AutoRefreshOn());
}

TEST_F(WindowTest, ScanListsTheControllerAndConnectingReadsIt)
{
    W<QComboBox>("ComboBox1")->setCurrentIndex(5);
    W<QComboBox>("ComboBox2")->setCurrentIndex(3);
    Click("SpeedButton7");
    EXPECT_EQ(W<QListWidget>("ListBox2")->count(), 1);
    EXPECT_EQ(W<QListWidget>("ListBox2")->item(0)->text(), BusDriver::kSerial);
    W<QListWidget>("ListBox2")->setCurrentRow(0);
    Click("SpeedButton8");
    EXPECT_EQ(Status(), "Scanne...");
    EXPECT_EQ(bus.opens, 1);
    EXPECT_EQ(bus.baudRate, 57600u);
    EXPECT_EQ(bus.parity, 1); // odd
    EXPECT_EQ(bus.stopBits, 0);

    for (int i = 0; i < 5000 && Status() != "Scan beendet."; ++i)
        form->Timer1Timer();
    EXPECT_EQ(Status(), "Scan beendet.");
    auto* devices = W<QListWidget>("ListBox1");
    ASSERT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->item(0)->text(), "5");

    devices->setCurrentRow(0);
    Click("ButtonUseDevice");
    EXPECT_EQ(Status(), "Verbunden.");
    Ticks(1);
    RunUntilIdle();
    EXPECT_EQ(Status(), "Verbunden mit Firmware.");
    EXPECT_EQ(W<QLabel>("Label54")->text(), "A7C9");
    EXPECT_EQ(W<QLabel>("Label58")->text(), "4");
    EXPECT_EQ(W<QLabel>("Label59")->text(), "101112131415161718191A1B1C1D1E1F");
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, EverySettingInputIsBoundAndFilledByARefresh)
{
    const TRegister layout;
    controller.SetU16(layout.AddressOf(41), 5); // the controller's RS485 baud position
    controller.SetU16(layout.AddressOf(43), 17); // its slave address
    ConnectThroughScan();
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        const QString name = box->objectName();
        if (name == "ComboBox1" || name == "ComboBox2")
            continue;
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(box->isEnabled());
        EXPECT_GT(box->count(), 1);
        EXPECT_GE(box->currentIndex(), 0);
    }
    for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit8", "Edit9", "Edit10", "Edit11",
             "Edit12", "Edit13", "Edit14"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(W(name)->isEnabled());
        EXPECT_FALSE(W<QLineEdit>(name)->text().isEmpty());
    }
    EXPECT_EQ(W<QComboBox>("ComboBox11")->currentIndex(), 5);
    EXPECT_EQ(W<QLineEdit>("Edit6")->text(), "17");
}

TEST_F(WindowTest, ABasicControllerGetsTheBasicCaptions)
{
    controller.SetIdentity(1, 2, 4, 0x10);
    ConnectThroughScan();
    EXPECT_EQ(W<QLabel>("Label28")->text(), QString::fromUtf8("uC Temperatur [°C]:"));
    EXPECT_EQ(W<QLabel>("Label107")->text(), "PP-Widerstand Status:");
    EXPECT_EQ(W<QLabel>("Label76")->text(), "");
}

TEST_F(WindowTest, RtuScanWithoutASelectedAdapterOnlyAsksForOne)
{
    Click("SpeedButton7");
    W<QListWidget>("ListBox1")->addItem("42");
    Click("SpeedButton8");
    EXPECT_EQ(Status(), QString::fromUtf8("Bitte einen Adapter auswählen."));
    ASSERT_EQ(W<QListWidget>("ListBox1")->count(), 1);
    EXPECT_EQ(W<QListWidget>("ListBox1")->item(0)->text(), "42");
    EXPECT_EQ(bus.opens, 0);
    EXPECT_EQ(bus.closes, 0);
    EXPECT_EQ(form->Manager().LinkStateNow(), LinkState::Idle);
}

TEST_F(WindowTest, ConnectingWithoutASelectedDeviceDoesNothing)
{
    Click("ButtonUseDevice"); // empty list
    W<QListWidget>("ListBox1")->addItem("5");
    Click("ButtonUseDevice"); // nothing selected
    EXPECT_EQ(Status(), QString::fromUtf8("Bitte Verbindung zu einem Gerät aufbauen!"));
    EXPECT_EQ(form->Manager().LinkStateNow(), LinkState::Idle);
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, ADeviceLineThatIsNoNumberShowsAnErrorAndConnectsNothing)
{
    W<QListWidget>("ListBox1")->addItem("5a");
    W<QListWidget>("ListBox1")->setCurrentRow(0);
    Click("ButtonUseDevice");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("5a"));
    EXPECT_EQ(form->Manager().LinkStateNow(), LinkState::Idle);
    EXPECT_EQ(Status(), QString::fromUtf8("Bitte Verbindung zu einem Gerät aufbauen!"));
}

TEST_F(WindowTest, CommandsDoNothingWhileNoControllerIsConnected)
{
    W<QLineEdit>("Edit1")->setText(QString::fromStdString(TempFile("fw.bin", 128)));
    for (const char* button : {"SpeedButton5", "SpeedButton6", "SpeedButton3", "SpeedButton10", "SpeedButton4",
             "SpeedButton11", "SpeedButton1"}) {
        Click(button);
        EXPECT_TRUE(AutoRefreshOn()) << button;
    }
    EXPECT_EQ(form->Manager().PendingJob(), NoJob);
    EXPECT_FALSE(form->Manager().IsUpdating());
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, EachCommandRequestsItsJobAndAllButAuslesenStopTheRefresh)
{
    ConnectThroughScan();
    struct Command {
        const char* button;
        JobCode job;
        bool refreshStaysOn;
    };
    const Command commands[] = {
        {"SpeedButton5", ReadIdentity, true},
        {"SpeedButton6", WriteSettings, false},
        {"SpeedButton3", ResetFault, false},
        {"SpeedButton10", SaveRs485, false},
        {"SpeedButton4", StartFirmware, false},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.button);
        W<QCheckBox>("CheckBox1")->setChecked(true);
        form->Manager().RequestJob(NoJob);
        Click(c.button);
        EXPECT_EQ(form->Manager().PendingJob(), c.job);
        EXPECT_EQ(AutoRefreshOn(), c.refreshStaysOn);
    }
}

TEST_F(WindowTest, TwoReadClicksDuringAJobStartOneRead)
{
    ConnectThroughScan();
    Click("SpeedButton5");
    Ticks(1); // job 2 is under way
    ASSERT_EQ(form->Manager().Job(), ReadIdentity);
    const size_t mark = controller.requests.size();
    Click("SpeedButton5");
    Click("SpeedButton5");
    RunUntilIdle();
    EXPECT_EQ(IdentityReads(mark), 1u);
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(WindowTest, WritingSettingsDropsAPendingReadAndSwitchesTheRefreshOff)
{
    ConnectThroughScan();
    Click("SpeedButton5");
    Ticks(1);
    Click("SpeedButton5"); // a read is pending behind the running chain
    Click("SpeedButton6");
    EXPECT_FALSE(W<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_FALSE(form->findChild<QTimer*>("Timer2")->isActive());
    EXPECT_EQ(form->Manager().PendingJob(), WriteSettings);

    const size_t mark = controller.requests.size();
    RunUntilIdle();
    const std::vector<Request> after(controller.requests.begin() + mark, controller.requests.end());
    // the rest of the running chain (status, extended block), then rows 18..40 and 51..59 written
    const std::vector<Request> expected = {{5, 3, 25, 43}, {5, 3, 117, 15}, {5, 16, 51, 27}, {5, 16, 125, 9}};
    EXPECT_EQ(after, expected);
    EXPECT_FALSE(AutoRefreshOn());
}

TEST_F(WindowTest, UncheckingTheRefreshByHandKeepsAReadAlreadyRequested)
{
    ConnectThroughScan();
    form->Timer2Timer();
    W<QCheckBox>("CheckBox1")->setChecked(false);
    EXPECT_FALSE(form->findChild<QTimer*>("Timer2")->isActive());
    EXPECT_EQ(form->Manager().PendingJob(), ReadIdentity);
    W<QCheckBox>("CheckBox1")->setChecked(true);
    EXPECT_TRUE(form->findChild<QTimer*>("Timer2")->isActive());
}

TEST_F(WindowTest, FocusingAnySettingsInputUnchecksTheAutomaticRefresh)
{
    const char* settings[] = {"ComboBox3", "ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7", "ComboBox8", "ComboBox9",
        "ComboBox10", "ComboBox13", "ComboBox14", "ComboBox15", "ComboBox16", "ComboBox17", "ComboBox18", "ComboBox19",
        "ComboBox20", "ComboBox21", "ComboBox22", "ComboBox23", "ComboBox24", "ComboBox25", "Edit2", "Edit3", "Edit4",
        "Edit5", "Edit8", "Edit9", "Edit10", "Edit11", "Edit12", "Edit13", "Edit14"};
    std::vector<std::pair<const char*, const char*>> inputs; // input, its tab page
    for (const char* name : settings)
        inputs.emplace_back(name, "TabSheet3");
    for (const char* name : {"ComboBox11", "ComboBox12", "Edit6"})
        inputs.emplace_back(name, "TabSheet1");
    ASSERT_EQ(inputs.size(), 35u);
    form->show();
    QApplication::setActiveWindow(form.get());
    auto* pages = W<QTabWidget>("PageControl1");
    for (const auto& [name, page] : inputs) {
        SCOPED_TRACE(name);
        QWidget* input = W(name);
        W("ListBox1")->setFocus(); // focus outside the pages, so a page change moves none
        pages->setCurrentWidget(W(page));
        W<QCheckBox>("CheckBox1")->setChecked(true);
        ASSERT_TRUE(AutoRefreshOn());
        input->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(input->hasFocus());
        EXPECT_FALSE(W<QCheckBox>("CheckBox1")->isChecked());
        EXPECT_FALSE(form->findChild<QTimer*>("Timer2")->isActive());
    }

    // a button click leaves the focus where it is and so raises no focus event
    W<QCheckBox>("CheckBox1")->setChecked(true);
    QTest::mouseClick(W("SpeedButton5"), Qt::LeftButton);
    EXPECT_TRUE(W("Edit6")->hasFocus());
    EXPECT_TRUE(AutoRefreshOn());
}

// Focus that the user did not move into an input (the window activated again after a dialog
// or another program, a popup closing, an input disabled under the focus) neither stops the
// automatic refresh nor drops a queued request; mouse, Tab, Backtab and a shortcut do.
TEST_F(WindowTest, OnlyFocusTheUserMovesIntoASettingsInputStopsTheRefresh)
{
    struct Case {
        Qt::FocusReason reason;
        bool stops;
    };
    const Case cases[] = {{Qt::MouseFocusReason, true}, {Qt::TabFocusReason, true}, {Qt::BacktabFocusReason, true},
        {Qt::ShortcutFocusReason, true}, {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
        {Qt::OtherFocusReason, false}};
    form->show();
    QApplication::setActiveWindow(form.get());
    W<QTabWidget>("PageControl1")->setCurrentWidget(W("TabSheet3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        W("ListBox1")->setFocus();
        W<QCheckBox>("CheckBox1")->setChecked(true);
        form->Manager().RequestJob(ResetFault); // a command the user queued
        QFocusEvent focusIn(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(W("Edit2"), &focusIn);
        EXPECT_EQ(AutoRefreshOn(), !c.stops);
        EXPECT_EQ(form->Manager().PendingJob(), c.stops ? NoJob : ResetFault);
        form->Manager().RequestJob(NoJob);
    }

    // The binder disables the input that has the focus: Qt moves it on with the Tab reason.
    W("Edit2")->setFocus(Qt::MouseFocusReason);
    W<QCheckBox>("CheckBox1")->setChecked(true);
    form->Manager().RequestJob(ResetFault);
    W("Edit2")->setEnabled(false);
    EXPECT_FALSE(W("Edit2")->hasFocus());
    EXPECT_TRUE(AutoRefreshOn());
    EXPECT_EQ(form->Manager().PendingJob(), ResetFault);
    W("Edit2")->setEnabled(true);
}

// Focus that left a settings input for another control is over: when that input is disabled
// later (a BASIC controller connected), a click into another input still stops the refresh.
TEST_F(WindowTest, ClickIntoAnInputAfterAnInputLeftEarlierWasDisabledStopsTheRefresh)
{
    form->show();
    QApplication::setActiveWindow(form.get());
    W<QTabWidget>("PageControl1")->setCurrentWidget(W("TabSheet3"));
    for (const char* between : {"CheckBox1", "ListBox1"}) {
        SCOPED_TRACE(between);
        W("Edit10")->setFocus(Qt::MouseFocusReason);
        W(between)->setFocus(Qt::MouseFocusReason);
        W("Edit10")->setEnabled(false);
        W<QCheckBox>("CheckBox1")->setChecked(true);
        W("ComboBox3")->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(W("ComboBox3")->hasFocus());
        EXPECT_FALSE(AutoRefreshOn());
        W("Edit10")->setEnabled(true);
    }
}

// The reads still under way when the user enters a setting (the status block carries the
// settings) store their answers but leave the entry alone: "Änderungen übernehmen" writes what
// the user entered, and "Auslesen" shows the controller's values again.
TEST_F(WindowTest, ReadUnderWayLeavesAnEnteredSettingAloneUntilWrittenOrReadAgain)
{
    struct Case {
        const char* name;
        int row;
        std::function<void()> enter;
        uint32_t written;
    };
    const Case cases[] = {
        {"typed", 18,
            [this] {
                auto* edit = W<QLineEdit>("Edit10");
                edit->setFocus(Qt::MouseFocusReason);
                edit->selectAll();
                QTest::keyClicks(edit, "23");
            },
            23},
        {"chosen", 24,
            [this] {
                W("ComboBox3")->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(W("ComboBox3"), Qt::Key_Down);
            },
            1},
        {"coloured", 28,
            [this] {
                form->chooseColour = [](QColor& colour) {
                    colour = QColor(10, 20, 30);
                    return true;
                };
                QTest::mouseClick(W("Label36"), Qt::LeftButton);
            },
            0x001E140Au},
    };
    const TRegister layout;
    ASSERT_NO_FATAL_FAILURE(ConnectOnTheSettingsTab());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t address = layout.AddressOf(c.row);
        const bool colour = c.row == 28;
        W("ListBox1")->setFocus();
        Click("SpeedButton5");
        RunUntilIdle(); // the window shows 0 for the row
        Click("SpeedButton5");
        Ticks(1);
        ASSERT_EQ(form->Manager().Job(), ReadIdentity); // the status block is still to come
        c.enter();
        ASSERT_FALSE(AutoRefreshOn());
        RunUntilIdle();
        Click("SpeedButton6");
        RunUntilIdle();
        TRegister written; // the controller's memory read back through the register layout
        const uint16_t end = layout.EndAddressOf(c.row);
        ASSERT_TRUE(written.StoreReadData(
            ByteArray(controller.memory.begin() + address, controller.memory.begin() + end), address));
        uint32_t value = 0;
        uint16_t u16 = 0;
        ASSERT_TRUE(colour ? written.GetU32(c.row, value) : written.GetU16(c.row, u16));
        EXPECT_EQ(colour ? value : u16, c.written);

        controller.SetU16(address, 0);
        controller.SetU16(address + 2, 0);
        Click("SpeedButton5");
        RunUntilIdle();
        EXPECT_EQ(W<QLineEdit>("Edit10")->text(), "0");
        EXPECT_EQ(W<QComboBox>("ComboBox3")->currentIndex(), 0);
        EXPECT_EQ(W<QLabel>("Label36")->palette().color(QPalette::Window), QColor(0, 0, 0));
    }
    EXPECT_TRUE(errors.empty());
}

// After "Änderungen übernehmen" was answered, the typed inputs it wrote show the table again and
// then what the controller reads back; an entry changed while the write ran, a write that got no
// answer and values loaded from a file stay as entered.
TEST_F(WindowTest, AnsweredWriteShowsTheReadBackWhereItTookTheEntry)
{
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::function<void()> whileWriting; // after the write took the entries (may be empty)
        InMemoryController::Answer answer; // to the write
        const char* afterWrite; // Edit10 once the write has ended
        const char* afterRead; // Edit10 after a status read finds 9 in the controller
        int baudAfterRead; // ComboBox11 after that read, which finds code 2
    };
    auto type = [this](const char* text) {
        auto* edit = W<QLineEdit>("Edit10");
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    const QString loadPath = dir.filePath("loaded.json");
    QFile file(loadPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "korvante-settings", "version": 1, "device": {"product_type": 1, "variant": "standard"},
        "settings": {"profile1_current": {"value": 23}, "rs485_baud": {"value": 7}}})");
    file.close();
    form->chooseFile = [&](QString& path) {
        path = loadPath;
        return true;
    };
    const Case cases[] = {
        {"typed", [&] { type("007"); }, nullptr, InMemoryController::Answer::Normal, "7", "9", 2},
        {"typed again while written", [&] { type("007"); }, [&] { type("12"); }, InMemoryController::Answer::Normal,
            "12", "12", 2},
        {"typed, write unanswered", [&] { type("007"); }, nullptr, InMemoryController::Answer::Silent, "007", "007", 2},
        {"loaded", [&] { form->findChild<QAction*>("ActionLoadSettings")->trigger(); }, nullptr,
            InMemoryController::Answer::Normal, "23", "23", 7},
    };
    const TRegister layout;
    ASSERT_NO_FATAL_FAILURE(ConnectOnTheSettingsTab());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W("ListBox1")->setFocus();
        Click("SpeedButton5");
        RunUntilIdle();
        c.enter();
        controller.answer = c.answer;
        Click("SpeedButton6");
        Ticks(1);
        ASSERT_EQ(form->Manager().Job(), WriteSettings);
        if (c.whileWriting)
            c.whileWriting();
        RunUntilIdle();
        EXPECT_EQ(W<QLineEdit>("Edit10")->text(), c.afterWrite);

        controller.answer = InMemoryController::Answer::Normal;
        controller.SetU16(layout.AddressOf(18), 9);
        controller.SetU16(layout.AddressOf(41), 2);
        form->Manager().RequestJob(ReadStatus); // as a read already under way, which releases nothing
        Ticks(1);
        RunUntilIdle();
        EXPECT_EQ(W<QLineEdit>("Edit10")->text(), c.afterRead);
        EXPECT_EQ(W<QComboBox>("ComboBox11")->currentIndex(), c.baudAfterRead);
    }
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
}

TEST_F(WindowTest, ColourSwatchClickStopsTheRefreshAndTakesOnlyAConfirmedColour)
{
    std::vector<QColor> offered;
    bool confirm = false;
    form->chooseColour = [&](QColor& colour) {
        offered.push_back(colour);
        if (!confirm)
            return false;
        colour = QColor(10, 20, 30);
        return true;
    };
    form->show();
    W<QTabWidget>("PageControl1")->setCurrentWidget(W("TabSheet3"));
    auto* swatch = W<QLabel>("Label36");

    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_FALSE(AutoRefreshOn());

    confirm = true;
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(10, 20, 30));
    QTest::mouseClick(W("Label38"), Qt::LeftButton);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0], QColor(Qt::black));
    EXPECT_EQ(offered[1], QColor(Qt::black)); // a cancelled choice is not remembered
    EXPECT_EQ(offered[2], QColor(10, 20, 30));
    EXPECT_TRUE(controller.requests.empty());
}

TEST_F(WindowTest, FirmwareUpdateWithAnEmptyPathLogsOnlyItsLine)
{
    ConnectThroughScan();
    Click("SpeedButton1");
    EXPECT_EQ(LogLines(), QStringList({QString::fromUtf8(" 4 - Bitte Pfad zum Update-File für EV Ampliva wählen.")}));
    EXPECT_TRUE(AutoRefreshOn());
    EXPECT_FALSE(form->Manager().IsUpdating());
}

TEST_F(WindowTest, FirmwareFileOfTheWrongLengthIsReportedDamaged)
{
    ConnectThroughScan();
    W<QLineEdit>("Edit1")->setText(QString::fromStdString(TempFile("short.bin", 100)));
    Click("SpeedButton1");
    EXPECT_EQ(LogLines(), QStringList({QString::fromUtf8(" 4 - Firmware-Datei beschädigt.")}));
    EXPECT_FALSE(AutoRefreshOn());
    EXPECT_FALSE(form->Manager().IsUpdating());
}

TEST_F(WindowTest, FirmwareFileThatCannotBeOpenedShowsAnErrorAndStartsNothing)
{
    ConnectThroughScan();
    const QString path = dir.path() + "/missing.bin";
    W<QLineEdit>("Edit1")->setText(path);
    Click("SpeedButton1");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(path));
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_FALSE(AutoRefreshOn()); // switched off before the file was tried
    EXPECT_FALSE(form->Manager().IsUpdating());
}

// The file is written through Qt's own file names, so the path must reach the image holder
// encoded the way Qt encodes it, umlauts and spaces included.
TEST_F(WindowTest, FirmwarePathWithUmlautsAndSpacesReachesTheFile)
{
    ConnectThroughScan();
    const QString folder = dir.path() + QString::fromUtf8("/Jürgen");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = folder + "/fehlt v5.bin";
    W<QLineEdit>("Edit1")->setText(missing);
    Click("SpeedButton1");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(missing)) << errors[0].toStdString();

    const QString image = folder + "/Ladesteuerung v5.bin";
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(128, '\x5A')), 128);
    file.close();
    W<QLineEdit>("Edit1")->setText(image);
    Click("SpeedButton1");
    EXPECT_TRUE(form->Manager().IsUpdating());
    EXPECT_EQ(W<QProgressBar>("ProgressBar1")->maximum(), 128);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(WindowTest, BootloaderStartDuringAnUpdateLogsItsLine)
{
    ConnectThroughScan();
    W<QLineEdit>("Edit1")->setText(QString::fromStdString(TempFile("fw.bin", 128)));
    Click("SpeedButton1");
    ASSERT_TRUE(form->Manager().IsUpdating());
    EXPECT_EQ(W<QProgressBar>("ProgressBar1")->maximum(), 128);
    EXPECT_TRUE(LogLines().isEmpty());

    W<QCheckBox>("CheckBox1")->setChecked(true);
    Click("SpeedButton11");
    EXPECT_EQ(LogLines(), QStringList({" 4 - Bootloader-Start fehlgeschlagen. Ist die Firmware aktiv?"}));
    EXPECT_FALSE(AutoRefreshOn());

    Click("SpeedButton1"); // an update already runs: nothing at all
    EXPECT_EQ(LogLines().size(), 1);
}

TEST_F(WindowTest, LogClearRemovesEveryLine)
{
    ConnectThroughScan();
    Click("SpeedButton1");
    Click("SpeedButton1");
    ASSERT_EQ(LogLines().size(), 2);
    Click("SpeedButton9");
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(WindowTest, FileChoiceFillsThePathOnlyWhenConfirmed)
{
    bool confirm = false;
    form->chooseFile = [&](QString& path) {
        path = "/srv/firmware/ev-ampliva.bin";
        return confirm;
    };
    W<QLineEdit>("Edit1")->setText("keep");
    Click("SpeedButton2");
    EXPECT_EQ(W<QLineEdit>("Edit1")->text(), "keep");
    confirm = true;
    Click("SpeedButton2");
    EXPECT_EQ(W<QLineEdit>("Edit1")->text(), "/srv/firmware/ev-ampliva.bin");
}

QStringList warnings; // what the window says on stderr while a test captures it

// A tick that raises an error is dropped and the next one goes on; the error is said on stderr,
// once while it repeats.
TEST_F(WindowTest, AFailingTickIsDroppedAndSaidOnceOnStderr)
{
    FakeTcpClient tcp;
    tcp.throwOnWrite = true;
    form->Manager().GetPaket().AttachTcp(&tcp);
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    for (int attempt = 0; attempt < 3; ++attempt) {
        form->Manager().Connect(kControllerSlave);
        Ticks(20);
    }
    qInstallMessageHandler(previous);
    form->Manager().GetPaket().DetachTcp();
    EXPECT_EQ(warnings, QStringList{"Timer1: Senden fehlgeschlagen."});
}

TEST_F(WindowTest, LineSettingsTheAdapterRefusesStopTheScanBeforeItStarts)
{
    bus.baudRateStatus = 4; // the driver refuses the rate
    Click("SpeedButton7");
    W<QListWidget>("ListBox2")->setCurrentRow(0);
    Click("SpeedButton8");
    Ticks(50);
    EXPECT_EQ(Status(), "Baudrate und Parität lassen sich nicht einstellen. Scan nicht gestartet.");
    EXPECT_TRUE(controller.requests.empty());
    EXPECT_EQ(form->Manager().ScanProbed(), 0);
    EXPECT_EQ(LogLines(), QStringList{" 0 - ERR: SetSettings FT_SetBaudRate"});
}

TEST_F(WindowTest, ABadPortTextShowsAnErrorAndLeavesTheConnectingText)
{
    for (const char* port : {"", "0", "65536", "99999"}) {
        SCOPED_TRACE(port);
        errors.clear();
        W<QLineEdit>("Edit7")->setText("127.0.0.1");
        W<QLineEdit>("Edit15")->setText(port);
        Click("SpeedButton12");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].contains(QString::fromLatin1(port)));
        EXPECT_EQ(W<QLabel>("Label83")->text(), "Baue Verbindung auf...");
        EXPECT_FALSE(form->Manager().GetPaket().IsTcpActive());
    }
}

TEST_F(WindowTest, ARefusedConnectionShowsAnErrorAndAttachesNothing)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    W<QLineEdit>("Edit7")->setText("127.0.0.1");
    W<QLineEdit>("Edit15")->setText(QString::number(port));
    Click("SpeedButton12");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(W<QLabel>("Label83")->text(), "Baue Verbindung auf...");
    EXPECT_FALSE(form->Manager().GetPaket().IsTcpActive());
}

TEST_F(WindowTest, TcpConnectAttachesTheClientAndShowingTheRtuTabDisconnects)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    form->show();
    auto* links = W<QTabWidget>("PageControl2");
    links->setCurrentIndex(1);
    Click("SpeedButton13"); // not connected: nothing
    EXPECT_EQ(W<QLabel>("Label83")->text(), "Nicht verbunden");

    W<QLineEdit>("Edit7")->setText("127.0.0.1");
    W<QLineEdit>("Edit15")->setText(QString::number(server.serverPort()));
    Click("SpeedButton12");
    ASSERT_TRUE(errors.empty()) << errors[0].toStdString();
    EXPECT_EQ(W<QLabel>("Label83")->text(), "Vebunden!");
    EXPECT_TRUE(form->Manager().GetPaket().IsTcpActive());

    links->setCurrentIndex(0);
    for (int i = 0; i < 100 && W<QLabel>("Label83")->text() != "Verbindung getrennt."; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(W<QLabel>("Label83")->text(), "Verbindung getrennt.");
    EXPECT_FALSE(form->Manager().GetPaket().IsTcpActive());
    EXPECT_TRUE(errors.empty());
}

// A TCP client whose connection stands but whose every write fails: the error
// leaves the device logic inside a tick and must end there.
class BrokenWriteClient : public ITcpClient {
public:
    int writes = 0;
    void Connect(const std::string&, uint16_t, int) override
    {
        connected = true;
        if (onConnected)
            onConnected();
    }
    bool Connected() override { return connected; }
    void Disconnect() override { }
    size_t InputBufferSize() const override { return 0; }
    void ClearInputBuffer() override { }
    void CheckForDataOnSource(int) override { }
    void Write(const ByteArray&) override
    {
        ++writes;
        throw ETcpError("Verbindung unterbrochen");
    }
    void ReadBytes(ByteArray&, size_t) override { }

private:
    bool connected = false;
};

TEST(WindowTickTest, AnErrorInsideATickIsDroppedAndTheTicksGoOn)
{
    InMemoryController controller{kControllerSlave};
    BusDriver bus{controller};
    BrokenWriteClient client;
    TForm1 form(&bus, &client);
    std::vector<QString> errors;
    form.showError = [&](const QString& message) { errors.push_back(message); };
    form.findChild<QPushButton*>("SpeedButton12")->click();
    ASSERT_TRUE(form.Manager().GetPaket().IsTcpActive());
    auto* devices = form.findChild<QListWidget*>("ListBox1");
    devices->addItem("5");
    devices->setCurrentRow(0);
    form.findChild<QPushButton*>("ButtonUseDevice")->click();

    for (int i = 0; i < 300; ++i)
        EXPECT_NO_THROW(form.Timer1Timer());
    EXPECT_GT(client.writes, 1); // the identity read is tried again after each failure
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(form.findChild<QTimer*>("Timer1")->isActive());
}

// Choices kept in a settings file of the test's own (never the user's): a first start keeps
// the design's values, a second window gets back the adapter, line settings, host, TCP port,
// firmware folder and the traffic monitor's place and filter; values no control can take are
// ignored.
TEST(RememberedChoicesTest, ASecondWindowGetsBackWhatTheFirstChoseAndBadValuesKeepTheDesign)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("choices.ini");
    InMemoryController controller{5};
    BusDriver bus{controller};
    auto settingsFor = [&] { return std::make_shared<QSettings>(file, QSettings::IniFormat); };
    auto text = [](TForm1& form, const char* name) { return form.findChild<QLineEdit*>(name)->text(); };
    auto index = [](TForm1& form, const char* name) { return form.findChild<QComboBox*>(name)->currentIndex(); };
    QRect monitorPlace;
    {
        TForm1 first(&bus, nullptr);
        std::vector<QString> errors;
        first.showError = [&](const QString& message) { errors.push_back(message); };
        first.RememberChoicesIn(settingsFor());
        EXPECT_EQ(text(first, "Edit7"), "192.168.1.100");
        EXPECT_EQ(text(first, "Edit15"), "8899");
        EXPECT_EQ(index(first, "ComboBox1"), 2);
        EXPECT_EQ(index(first, "ComboBox2"), 0);

        first.findChild<QLineEdit*>("Edit7")->setText("127.0.0.1");
        first.findChild<QLineEdit*>("Edit15")->setText("1"); // nothing listens there: refused at once
        first.findChild<QPushButton*>("SpeedButton12")->click();
        EXPECT_EQ(errors.size(), 1u);
        first.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(5);
        first.findChild<QComboBox*>("ComboBox2")->setCurrentIndex(3);
        first.findChild<QPushButton*>("SpeedButton7")->click();
        first.findChild<QListWidget*>("ListBox2")->setCurrentRow(0);
        first.findChild<QPushButton*>("SpeedButton8")->click();
        first.chooseFile = [](QString& path) {
            path = "/srv/firmware/v5/ladesteuerung.bin";
            return true;
        };
        first.findChild<QPushButton*>("SpeedButton2")->click();
        first.chooseFile = [](QString& path) {
            path = "/srv/backups/depot-7/fehlt.json"; // chosen, then not readable: an error box
            return true;
        };
        first.MenuLoadSettingsClick();
        EXPECT_EQ(errors.size(), 2u);
        first.show();
        first.MenuTrafficClick();
        auto* monitor = first.findChild<TTrafficWindow*>();
        ASSERT_NE(monitor, nullptr);
        monitor->findChild<QComboBox*>("FilterBox")->setCurrentIndex(2);
        monitor->findChild<QSpinBox*>("SlaveBox")->setValue(7);
        monitor->setGeometry(40, 50, 700, 400);
        monitorPlace = monitor->geometry();
        monitor->hide();
    }
    {
        TForm1 second(&bus, nullptr);
        second.RememberChoicesIn(settingsFor());
        EXPECT_EQ(text(second, "Edit7"), "127.0.0.1");
        EXPECT_EQ(text(second, "Edit15"), "1");
        EXPECT_EQ(index(second, "ComboBox1"), 5);
        EXPECT_EQ(index(second, "ComboBox2"), 3);
        second.findChild<QPushButton*>("SpeedButton7")->click();
        ASSERT_NE(second.findChild<QListWidget*>("ListBox2")->currentItem(), nullptr);
        EXPECT_EQ(second.findChild<QListWidget*>("ListBox2")->currentItem()->text(), BusDriver::kSerial);
        std::vector<QString> startedIn;
        second.chooseFile = [&](QString& path) {
            startedIn.push_back(path);
            return false;
        };
        second.findChild<QPushButton*>("SpeedButton2")->click();
        second.MenuLoadSettingsClick();
        // Kept as absolute paths: on Windows a rooted path gets its drive (Z: under wine).
        EXPECT_EQ(startedIn,
            (std::vector<QString>{QFileInfo("/srv/firmware/v5").absoluteFilePath(),
                QFileInfo("/srv/backups/depot-7").absoluteFilePath()}));
        second.show();
        second.MenuTrafficClick();
        auto* monitor = second.findChild<TTrafficWindow*>();
        ASSERT_NE(monitor, nullptr);
        EXPECT_EQ(monitor->findChild<QComboBox*>("FilterBox")->currentIndex(), 2);
        EXPECT_EQ(monitor->findChild<QSpinBox*>("SlaveBox")->value(), 7);
        EXPECT_EQ(monitor->geometry().size(), monitorPlace.size());
    }
    {
        auto bad = settingsFor();
        bad->setValue("tcp/host", "   ");
        bad->setValue("tcp/port", "99999");
        bad->setValue("rtu/baud", "12");
        bad->setValue("rtu/parity", "zwei");
        bad->sync();
        TForm1 third(&bus, nullptr);
        third.RememberChoicesIn(settingsFor());
        EXPECT_EQ(text(third, "Edit7"), "192.168.1.100");
        EXPECT_EQ(text(third, "Edit15"), "8899");
        EXPECT_EQ(index(third, "ComboBox1"), 2);
        EXPECT_EQ(index(third, "ComboBox2"), 0);
    }
}

} // namespace
