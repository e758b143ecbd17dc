#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ausgabe.h"
#include "Bindings.h"
#include "ChoiceKeys.h"
#include "Clock.h"
#include "Convert.h"
#include "DeviceStack.h"
#include "Ftdi.h"
#include "ListenBar.h"
#include "Log.h"
#include "LogList.h"
#include "MainMenu.h"
#include "Manager.h"
#include "PortHints.h"
#include "QtSerialDriver.h"
#include "QtTcpClient.h"
#include "Rgbw.h"
#include "SaveFile.h"
#include "SaveFileDialog.h"
#include "SettingsBackup.h"
#include "StartOptions.h"
#include "Traffic.h"
#include "TrafficWindow.h"
#include "Trend.h"
#include "TrendCsv.h"
#include "TrendSources.h"
#include "TrendWindow.h"
#include "Update.h"
#include "ui_Unit1.h"

using enum JobCode;

namespace {

// The one input outside the binding tables that takes digits only: the TCP port.
constexpr const char* kTcpPortEdit = "Edit15";

constexpr int kTickMs = 10;
// The automatic refresh only renews a request that the next tick takes up, so renewing it
// once per tick keeps the polling back to back. A 1 ms timer here really fires 1000 times
// a second (a message timer fires at most at the system clock) and keeps the idle window
// at about 3 % of a core instead of 0.6 %.
constexpr int kRefreshMs = kTickMs;
constexpr int kHintMs = 30000;
constexpr int kConnectTimeoutMs = 2000;

const char* const kLabel19Hint = QT_TRANSLATE_NOOP("TForm1",
    "0: Kein Fehler\n"
    "1: Fehler CP-Control\n"
    "2: Fehler CP Guard\n"
    "3: Schaltunit hat abgeworfen (Z.b. Diffsensor ausgelöst)\n"
    "4: Schaltunit Kontakt-Klebung");
// The command line's ports in the adapter list carry this mark, for their tool tip.
constexpr int kFromCommandLineRole = Qt::UserRole;

// A control of the window's design by its name; a name the design lacks (or a control of
// another type) is a fault of the program, raised at once and naming the control.
template <typename T> T* Child(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        throw std::logic_error(std::string("Bedienelement fehlt im Fensterentwurf: ") + name);
    return child;
}

// The inputs of the "Einstellungen" and "RS485-Parameter" tabs, derived from the binding
// tables: every bound edit and choice box and the colour cells' white-level edits. Focusing
// one stops the automatic refresh so that a read cannot overwrite the user's entry; the
// edits among them take digits only.
std::vector<QWidget*> SettingInputs(const QObject* window)
{
    std::vector<QWidget*> inputs;
    for (const ControlBindingName& binding : kBindings) {
        QWidget* control = Child<QWidget>(window, binding.control);
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control))
            inputs.push_back(control);
    }
    for (const RgbwCellName& cell : kRgbwCells)
        inputs.push_back(Child<QLineEdit>(window, cell.whiteEdit));
    return inputs;
}

} // namespace

TForm1::TForm1(IFtdiDriver* injectedDriver, ITcpClient* injectedClient, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
{
    EnsureTahoma();
#ifdef Q_OS_WIN
    // The fixed layout fits text hinted vertically only, as fontconfig draws it on Linux; Windows'
    // full hinting widens each glyph and clips captions such as "Automatisch aktualisieren".
    QFont hinted = QApplication::font();
    hinted.setHintingPreference(QFont::PreferVerticalHinting);
    QApplication::setFont(hinted);
#endif
    ui->setupUi(this);
    BuildMenu();
    ApplyDesignExtras();
    variantCaptionLabels = FindVariantCaptionLabels(this);

    tls.askPassphrase
        = [this](const QString& keyFile, QString& passphrase) { return AskPassphraseInBox(this, keyFile, passphrase); };

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(kTickMs);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(kRefreshMs);
    Timer2->start(); // the automatic refresh is on from the start

    TLogModel* logLines = &ui->LogMemo->Model();
    log = std::make_unique<TLog>([logLines](const std::string& line) { logLines->Append(line, WallClockMillis()); });
    devices = std::make_unique<TDeviceStack>(*log, injectedDriver, injectedClient);
    driver = &devices->Driver();
    serialDriver = devices->SerialDriver();
    IdTCPClient1 = &devices->Client();
    adapter = &devices->Adapter();
    devices->WatchForeignMaster([this](const std::string& line) { log->Write(kLogWindow, line); });
    for (size_t i = 0; i < rgbwCells.size(); ++i)
        rgbwCells[i] = std::make_unique<TRGBW>(
            Child<QLabel>(this, kRgbwCells[i].swatch), Child<QLineEdit>(this, kRgbwCells[i].whiteEdit));
    binder = std::make_unique<TAusgabe>(
        deviceRegisters, [this] { RelabelStandard(); }, [this] { RelabelBasic(); });
    BindControls();
    QListWidget* deviceList = ui->ListBox1;
    TAusgabe* outputBinder = binder.get();
    manager = std::make_unique<TManager>(
        *log, *adapter, [deviceList](const std::string& line) { deviceList->addItem(QString::fromStdString(line)); },
        deviceRegisters,
        BinderHooks{[outputBinder] { outputBinder->Refresh(); }, [outputBinder] { outputBinder->CollectEdits(); },
            [outputBinder](int first, int last) { outputBinder->Written(first, last); }},
        [this](const std::string& text) { SetStatus(QString::fromStdString(text)); });
    QProgressBar* progress = ui->ProgressBar1;
    // An image holds at most TUpdate::kMaxBlocks blocks, some 4 MiB: its bytes fit the bar's int.
    update = std::make_unique<TUpdate>(
        ProgressSink{[progress](int64_t maximum) { progress->setMaximum(static_cast<int>(maximum)); },
            [progress](int64_t position) { progress->setValue(static_cast<int>(position)); }});
    trace = std::make_unique<TTrace>(deviceRegisters);
    trace->Attach(*this);
    manager->GetPaket().SetFrameObserver(trace.get());

    WireEvents();
    Timer1->start(); // ticks start only once everything above exists
    FormCreate();
}

TForm1::~TForm1()
{
    Timer1->stop();
    Timer2->stop();
    if (trafficWindow != nullptr) {
        if (trafficWindow->isVisible())
            RememberMonitor();
        trafficWindow->removeEventFilter(this);
    }
    delete trafficWindow;
    if (trendWindow != nullptr) {
        if (trendWindow->isVisible())
            RememberTrend();
        trendWindow->removeEventFilter(this);
    }
    delete trendWindow;
    IdTCPClient1->onConnected = nullptr;
    IdTCPClient1->onDisconnected = nullptr;
    manager.reset();
    update.reset();
    binder.reset();
    for (auto& cell : rgbwCells)
        cell.reset();
    adapter = nullptr;
    devices.reset();
    // The log's destination is program-wide: stop it from pointing at the dying log list.
    TLog detach{TLog::LineSink{}};
    log.reset();
}

void TForm1::EnsureTahoma()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    // Only the regular face: Wine's tahomabd.ttf is drawn at regular weight, so bold
    // text would not stand out. Without a bold face Qt emboldens the regular one.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
}

// What the design file cannot hold: digit validators, the start status text.
void TForm1::ApplyDesignExtras()
{
    std::vector<QLineEdit*> digitsOnly{Child<QLineEdit>(this, kTcpPortEdit)};
    for (QWidget* input : SettingInputs(this)) {
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            digitsOnly.push_back(edit);
    }
    for (QLineEdit* edit : digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // Qt selects the one empty entry of the RS485 parity box; like every box the binder refills,
    // it starts with nothing selected, so that a save before the first read keeps the value.
    ui->ComboBox12->setCurrentIndex(-1);
    SetOwnStatus(QT_TR_NOOP("Bitte Verbindung zu einem Gerät aufbauen!"));
}

void TForm1::BindControls()
{
    // A row the binder refuses is a fault of the tables, raised like a missing control.
    auto refused = [](int row) {
        return std::logic_error("Register " + std::to_string(row) + " nicht an ein Bedienelement gebunden");
    };
    for (const ControlBindingName& binding : kBindings) {
        if (!binder->Bind(binding.registerIndex, Child<QWidget>(this, binding.control)))
            throw refused(binding.registerIndex);
    }
    for (size_t i = 0; i < rgbwCells.size(); ++i) {
        if (!binder->Bind(kRgbwCells[i].registerIndex, rgbwCells[i].get()))
            throw refused(kRgbwCells[i].registerIndex);
    }
}

void TForm1::WireEvents()
{
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);

    const std::pair<QPushButton*, void (TForm1::*)()> buttons[] = {
        {ui->SpeedButton7, &TForm1::SpeedButton7Click},
        {ui->SpeedButton8, &TForm1::SpeedButton8Click},
        {ui->SpeedButton14, &TForm1::SpeedButton14Click},
        {ui->ButtonUseDevice, &TForm1::ButtonUseDeviceClick},
        {ui->SpeedButton5, &TForm1::SpeedButton5Click},
        {ui->SpeedButton6, &TForm1::SpeedButton6Click},
        {ui->SpeedButton3, &TForm1::SpeedButton3Click},
        {ui->SpeedButton10, &TForm1::SpeedButton10Click},
        {ui->SpeedButton4, &TForm1::SpeedButton4Click},
        {ui->SpeedButton11, &TForm1::SpeedButton11Click},
        {ui->SpeedButton1, &TForm1::SpeedButton1Click},
        {ui->SpeedButton2, &TForm1::SpeedButton2Click},
        {ui->SpeedButton9, &TForm1::SpeedButton9Click},
        {ui->SpeedButton12, &TForm1::SpeedButton12Click},
        {ui->SpeedButton13, &TForm1::SpeedButton13Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this,
            [this, handler = handler] { Guarded([this, handler] { (this->*handler)(); }); });

    for (QWidget* input : SettingInputs(this)) {
        input->installEventFilter(this);
        // What the user enters is kept until written or read again (see TAusgabe::Keep).
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            connect(edit, &QLineEdit::textEdited, this, [this, edit] { binder->Keep(edit); });
        else if (auto* box = qobject_cast<QComboBox*>(input))
            connect(box, &QComboBox::activated, this, [this, box] { binder->Keep(box); });
    }
    // Every focus change ends the one that FocusIn judges, so a settings input left long ago
    // and disabled since does not make a later click look like Qt moving the focus on.
    connect(qApp, &QApplication::focusChanged, this, [this] { focusLeft = nullptr; });
    for (const RgbwCellName& cell : kRgbwCells)
        Child<QLabel>(this, cell.swatch)->installEventFilter(this);
    ui->TabSheet2->installEventFilter(this);

    IdTCPClient1->onConnected = [this] { IdTCPClient1Connected(); };
    IdTCPClient1->onDisconnected = [this] { IdTCPClient1Disconnected(); };

    showError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    chooseColour = [this](QColor& colour) {
        const QColor chosen = QColorDialog::getColor(colour, this);
        if (!chosen.isValid())
            return false;
        colour = chosen;
        return true;
    };
    chooseFile = [this](QString& path) {
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), path);
        if (chosen.isEmpty())
            return false;
        path = chosen;
        return true;
    };
    chooseSaveFile = SaveFileDialog(this);
    showAbout = [this](const QString& text) { QMessageBox::about(this, tr("Über"), text); };
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        focusLeft = qobject_cast<QWidget*>(watched);
        break;
    case QEvent::FocusIn: {
        // Only the user entering an input counts, not focus coming back to the window after a
        // dialog or another program, nor focus that Qt moves on (as if by Tab) because the
        // input that had it was disabled.
        const bool movedByDisabling = focusLeft && !focusLeft->isEnabled();
        focusLeft = nullptr;
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            if (!movedByDisabling)
                ComboBox3Enter();
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* swatch = qobject_cast<QLabel*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (swatch && mouse->button() == Qt::LeftButton && swatch->rect().contains(mouse->position().toPoint()))
            Label34Click(swatch);
        break;
    }
    case QEvent::Show:
        if (watched == ui->TabSheet2)
            TabSheet2Show();
        break;
    case QEvent::Hide:
        if (watched == trafficWindow)
            RememberMonitor();
        if (watched == trendWindow)
            RememberTrend();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        showError(QString::fromStdString(error.what()));
    } catch (...) {
        showError(QString());
    }
}

// Timer slots drop an error and go on with the next tick, but say on stderr what it was: once
// for an error that repeats every tick, so that it neither floods nor hides.
void TForm1::ReportDroppedError(const char* timer)
{
    QString what;
    try {
        throw;
    } catch (const std::exception& error) {
        what = QString::fromLocal8Bit(error.what());
    } catch (...) {
        what = QStringLiteral("unbekannter Fehler");
    }
    const QString line = QStringLiteral("%1: %2").arg(QLatin1String(timer), what);
    if (line == lastDroppedError)
        return;
    lastDroppedError = line;
    qWarning("%s", qUtf8Printable(line));
}

void TForm1::SetStatus(const QString& text)
{
    ownStatus = nullptr;
    ui->StatusBar1->showMessage(text);
}

void TForm1::SetOwnStatus(const char* source)
{
    SetStatus(tr(source));
    ownStatus = source;
}

// The state label sizes itself to its text like the other labels of the tab.
void TForm1::SetTcpState(const char* source)
{
    tcpState = source;
    ui->Label83->setText(tr(source));
    ui->Label83->resize(ui->Label83->sizeHint().width(), ui->Label83->height());
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && binder)
        Retranslate();
    QWidget::changeEvent(event);
}

void TForm1::Retranslate()
{
    ui->retranslateUi(this);
    RetranslateMainMenu(menuBar);
    for (QAction* action : menuBar->findChildren<QAction*>()) {
        if (action->objectName() == QLatin1String("ActionLanguageGerman"))
            action->setChecked(InstalledLanguage() == TLanguage::German);
        if (action->objectName() == QLatin1String("ActionLanguageEnglish"))
            action->setChecked(InstalledLanguage() == TLanguage::English);
    }
    ui->Label19->setToolTip(tr(kLabel19Hint));
    if (ownStatus != nullptr)
        SetOwnStatus(ownStatus);
    if (tcpState != nullptr)
        SetTcpState(tcpState);
    for (int i = 0; i < ui->ListBox2->count(); ++i) {
        if (ui->ListBox2->item(i)->data(kFromCommandLineRole).toBool())
            ui->ListBox2->item(i)->setToolTip(tr("Von der Befehlszeile (--port)"));
    }
    // The design's captions came back above; the binder puts the variant's captions and the
    // value texts in again, keeping every choice and entry.
    binder->Retranslate();
}

void TForm1::RelabelStandard()
{
    SetVariantCaptions(variantCaptionLabels, false);
}

void TForm1::RelabelBasic()
{
    SetVariantCaptions(variantCaptionLabels, true);
}

void TForm1::StopAutoRefresh()
{
    Timer2->stop();
    ui->CheckBox1->setChecked(false);
    manager->RequestJob(NoJob);
}

void TForm1::FormCreate()
{
    setToolTipDuration(kHintMs);
    for (QWidget* child : findChildren<QWidget*>())
        child->setToolTipDuration(kHintMs);
    ui->Label19->setToolTip(tr(kLabel19Hint));
}

void TForm1::Timer1Timer()
{
    try {
        manager->Tick();
    } catch (...) {
        // A failed tick (a TCP error inside the engine) is dropped; the next tick goes on.
        ReportDroppedError("Timer1");
    }
    ShowScanProgress();
}

// While a scan runs the progress bar counts the addresses probed; it returns to 0 when the
// scan ends or a connection takes over. A firmware update never runs during a scan.
void TForm1::ShowScanProgress()
{
    const int probed = manager->ScanProbed();
    if (probed == 0 && !scanProgressShown)
        return;
    QProgressBar* bar = ui->ProgressBar1;
    if (probed > 0) {
        if (!scanProgressShown)
            progressMaximum = bar->maximum();
        scanProgressShown = true;
        bar->setMaximum(manager->ScanAddresses());
        bar->setValue(probed);
        return;
    }
    scanProgressShown = false;
    bar->setValue(0);
    bar->setMaximum(progressMaximum);
}

void TForm1::ApplyStartOptions(const TStartOptions& options)
{
    extraPorts = options.ports;
    if (options.host)
        ui->Edit7->setText(*options.host);
    if (options.tcpPort)
        ui->Edit15->setText(QString::number(*options.tcpPort));
}

void TForm1::Timer2Timer()
{
    try {
        SpeedButton5Click();
    } catch (...) {
        ReportDroppedError("Timer2");
    }
}

void TForm1::CheckBox1Click()
{
    if (ui->CheckBox1->isChecked())
        Timer2->start();
    else
        Timer2->stop();
}

void TForm1::ComboBox3Enter()
{
    StopAutoRefresh();
}

void TForm1::Label34Click(QLabel* swatch)
{
    StopAutoRefresh();
    QColor colour = lastColour;
    if (!chooseColour(colour))
        return;
    lastColour = colour;
    TRGBW::SetSwatchColour(swatch, colour);
    binder->Keep(swatch);
}

void TForm1::SpeedButton7Click()
{
    ui->ListBox2->clear();
    std::vector<std::string> serials;
    std::vector<std::string> details;
    adapter->Enumerate(serials, &details);
    for (size_t i = 0; i < serials.size(); ++i) {
        ui->ListBox2->addItem(QString::fromStdString(serials[i]));
        if (i < details.size())
            ui->ListBox2->item(ui->ListBox2->count() - 1)->setToolTip(QString::fromLatin1(details[i].c_str()));
    }
    for (const QString& path : extraPorts) {
        if (ui->ListBox2->findItems(path, Qt::MatchExactly).isEmpty()) {
            ui->ListBox2->addItem(path);
            ui->ListBox2->item(ui->ListBox2->count() - 1)->setToolTip(tr("Von der Befehlszeile (--port)"));
            ui->ListBox2->item(ui->ListBox2->count() - 1)->setData(kFromCommandLineRole, true);
        }
    }
    const QList<QListWidgetItem*> remembered = ui->ListBox2->findItems(rememberedAdapter, Qt::MatchExactly);
    if (!rememberedAdapter.isEmpty() && !remembered.isEmpty())
        ui->ListBox2->setCurrentItem(remembered.first());
}

// After the adapter's ERR line, one line that says what keeps the port closed and what helps.
void TForm1::ExplainOpenFailure()
{
    if (!serialDriver)
        return;
    const QString hint
        = PortOpenHint(serialDriver->LastOpenFailure(), serialDriver->LastOpenLocation(), HintReader::Window);
    if (hint.isEmpty())
        return;
    log->Write(kLogWindow, hint.toStdString());
}

void TForm1::SpeedButton8Click()
{
    const int baud = ui->ComboBox1->currentIndex();
    const int parity = ui->ComboBox2->currentIndex();
    const QList<QListWidgetItem*> selected = ui->ListBox2->selectedItems();
    if (selected.isEmpty()) {
        SetOwnStatus(QT_TR_NOOP("Bitte einen Adapter auswählen."));
        return;
    }
    ui->ListBox1->clear();
    if (adapter->IsOpen())
        adapter->Close();
    rememberedAdapter = selected.first()->text();
    Remember(ChoiceKeys::kRtuAdapter, rememberedAdapter);
    Remember(ChoiceKeys::kRtuBaud, baud);
    Remember(ChoiceKeys::kRtuParity, parity);
    devices->ForeignMasterWatched(); // a new connection: warn again
    if (!adapter->Open(selected.first()->text().toStdString())) {
        ExplainOpenFailure();
        return;
    }
    manager->GetPaket().SetAdapterLabel(selected.first()->text().toStdString());
    SerialSettings settings;
    adapter->DefaultSettings(settings);
    if (!SelectLine(settings, baud, parity))
        return;
    // A scan at line settings the adapter refused would only find nothing.
    if (!adapter->ApplySettings(settings)) {
        SetOwnStatus(QT_TR_NOOP("Baudrate und Parität lassen sich nicht einstellen. Scan nicht gestartet."));
        return;
    }
    manager->StartScan();
    SetOwnStatus(QT_TR_NOOP("Scanne..."));
}

void TForm1::SpeedButton14Click()
{
    ui->ListBox1->clear();
    manager->StartScan();
    SetOwnStatus(QT_TR_NOOP("Scanne..."));
}

void TForm1::ButtonUseDeviceClick()
{
    const QList<QListWidgetItem*> selected = ui->ListBox1->selectedItems();
    if (ui->ListBox1->count() == 0 || selected.isEmpty())
        return;
    // Lines come from the scan (2 to 99); anything that is no 8-bit number is refused.
    const int32_t address = StrToIntInRange(selected.first()->text().toStdString(), 0, 255);
    binder->Release();
    manager->Connect(static_cast<uint8_t>(address));
    SetOwnStatus(QT_TR_NOOP("Verbunden."));
}

void TForm1::RequestCommand(JobCode job)
{
    if (!manager->IsConnected())
        return;
    StopAutoRefresh();
    manager->RequestJob(job);
}

void TForm1::SpeedButton5Click()
{
    if (!manager->IsConnected())
        return;
    binder->Release();
    manager->RequestJob(ReadIdentity);
}

void TForm1::SpeedButton6Click()
{
    RequestCommand(WriteSettings);
}

void TForm1::SpeedButton3Click()
{
    RequestCommand(ResetFault);
}

void TForm1::SpeedButton10Click()
{
    RequestCommand(SaveRs485);
}

void TForm1::SpeedButton4Click()
{
    binder->Release(); // the started firmware is read afresh
    RequestCommand(StartFirmware);
}

void TForm1::SpeedButton11Click()
{
    if (!manager->IsConnected())
        return;
    StopAutoRefresh();
    binder->Release();
    if (!manager->StartUpdate(nullptr))
        log->Write(kLogWindow, tr("Bootloader-Start fehlgeschlagen. Ist die Firmware aktiv?").toStdString());
}

void TForm1::SpeedButton1Click()
{
    const QString path = ui->Edit1->text();
    if (!manager->IsConnected() || manager->IsUpdating())
        return;
    if (path.isEmpty()) {
        log->Write(kLogWindow, tr("Bitte Pfad zum Update-File für EV Ampliva wählen.").toStdString());
        return;
    }
    StopAutoRefresh();
    // From UTF-16: Windows opens the file by its wide name, elsewhere the path is encoded
    // in UTF-8, which is what Qt 6 uses for file names there.
    if (!update->Load(std::filesystem::path(path.toStdU16String()))) {
        if (update->LastRefusal() == TUpdate::Refusal::TooLarge)
            log->Write(kLogWindow,
                tr("Firmware-Datei zu groß: der Bootloader zählt höchstens %1 Blöcke zu 64 Bytes (%2 Bytes).")
                    .arg(TUpdate::kMaxBlocks)
                    .arg(TUpdate::kMaxBlocks * TUpdate::kBlockSize)
                    .toStdString());
        else
            log->Write(kLogWindow, tr("Firmware-Datei beschädigt.").toStdString());
        return;
    }
    binder->Release();
    if (!manager->StartUpdate(update.get()))
        log->Write(kLogWindow, tr("Firmware-Update Start fehlgeschlagen.").toStdString());
}

void TForm1::SpeedButton2Click()
{
    QString path = RememberedFolder(ChoiceKeys::kFirmwareFolder);
    if (chooseFile(path)) {
        ui->Edit1->setText(path);
        Remember(ChoiceKeys::kFirmwareFolder, QFileInfo(path).absolutePath());
    }
}

void TForm1::SpeedButton9Click()
{
    ui->LogMemo->Model().Clear();
}

void TForm1::SpeedButton12Click()
{
    SetTcpState(QT_TR_NOOP("Baue Verbindung auf..."));
    const std::string host = ui->Edit7->text().toStdString();
    // The port is 16 bits: a larger number is refused, not cut down to another port; 0 names none.
    const int32_t port = StrToIntInRange(ui->Edit15->text().toStdString(), 1, 65535);
    Remember(ChoiceKeys::kTcpHost, ui->Edit7->text().trimmed());
    Remember(ChoiceKeys::kTcpPort, port);
    connectingTcpLabel = host + ":" + std::to_string(port);
    manager->GetPaket().SetTcpLabel(connectingTcpLabel);
    auto* own = dynamic_cast<TQtTcpClient*>(IdTCPClient1);
    if (own != nullptr && (tls.on || own->UsesTls()))
        own->UseTls(tls.on ? std::optional<TTlsSettings>(tls.Settings()) : std::nullopt);
    try {
        IdTCPClient1->Connect(host, static_cast<uint16_t>(port), kConnectTimeoutMs);
    } catch (const ETlsError& error) {
        log->Write(kLogWindow, error.what()); // the handshake's reason stays in the log after the box
        throw;
    }
}

void TForm1::SpeedButton13Click()
{
    if (IdTCPClient1->Connected())
        IdTCPClient1->Disconnect();
}

void TForm1::TabSheet2Show()
{
    Guarded([this] { SpeedButton13Click(); });
}

void TForm1::IdTCPClient1Connected()
{
    if (auto* own = dynamic_cast<TQtTcpClient*>(IdTCPClient1); own != nullptr && own->Encrypted()) {
        SetTcpState(QT_TR_NOOP("Verbunden (TLS)"));
        log->Write(kLogWindow,
            tr("Verbunden mit %1: Modbus/TCP Security (TLS)")
                .arg(QString::fromStdString(connectingTcpLabel))
                .toStdString());
    } else if (rtuOverTcp) {
        SetTcpState(QT_TR_NOOP("Verbunden (RTU über TCP)"));
        log->Write(kLogWindow,
            tr("Verbunden mit %1: Modbus RTU über TCP (Geräteserver)")
                .arg(QString::fromStdString(connectingTcpLabel))
                .toStdString());
    } else {
        SetTcpState(QT_TR_NOOP("Vebunden!"));
    }
    if (auto* client = dynamic_cast<TQtTcpClient*>(IdTCPClient1))
        tcpEnds[connectingTcpLabel] = {client->LocalEndpoint(), client->PeerEndpoint()};
    manager->GetPaket().AttachTcp(IdTCPClient1, rtuOverTcp ? TcpFraming::Rtu : TcpFraming::Mbap);
    ShowTcpFraming();
}

void TForm1::IdTCPClient1Disconnected()
{
    SetTcpState(QT_TR_NOOP("Verbindung getrennt."));
    trace->Trends().Own().Gap(WallClockMillis());
    manager->GetPaket().DetachTcp();
    ShowTcpFraming();
}
