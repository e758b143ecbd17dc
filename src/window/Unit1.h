#pragma once
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "JobCode.h"
#include "Language.h"
#include "Register.h"
#include "TlsDialog.h"
#include "Trace.h"

class IFtdiDriver;
class ITcpClient;
class QLabel;
class QAction;
class QSettings;
class QMenuBar;
class QTimer;
class TAusgabe;
class TDeviceStack;
class TFtdi;
class TLog;
class TManager;
class TQtSerialDriver;
struct TStartOptions;
class TRGBW;
class TTrafficWindow;
class TTrendWindow;
class TUpdate;

namespace Ui {
class TForm1;
}

// The program's one window: builds every object of the device logic, wires them to
// the controls of Unit1.ui and turns clicks into requests for the device manager.
// Nothing here waits for the controller; the 10 ms Timer1 drives everything.
class TForm1 : public QWidget, private ITraceListener {
    Q_OBJECT

public:
    // A null driver or client means the real ones on Qt SerialPort and QTcpSocket,
    // owned by the window; injected ones must outlive it.
    explicit TForm1(IFtdiDriver* driver = nullptr, ITcpClient* tcpClient = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // Registers the Tahoma face shipped with Wine when fontconfig has no Tahoma.
    static void EnsureTahoma();

    void RelabelStandard();
    void RelabelBasic();
    // Switches the automatic refresh off and drops the pending request.
    void StopAutoRefresh();

    TManager& Manager() { return *manager; }
    // The frames of the transaction engine, kept from the start; shown by "Datenverkehr...".
    TTraffic& Traffic() { return trace->Traffic(); }
    // Null until "Datenverkehr..." first opens it.
    TTrafficWindow* TrafficWindow() { return trafficWindow; }
    // What the window's reads reported over time, shown by "Verlauf..."; null until first opened.
    TTrend& Trend();
    TTrendSources& Trends() { return trace->Trends(); }
    TTrendWindow* TrendWindow() { return trendWindow; }
    // Starts writing every cycle to `path`; false (and the error box) when it cannot be written.
    bool StartRecording(const QString& path);
    bool IsRecording() const;
    // Reads a recording and shows it in a "Verlauf" window of its own; null when nothing could be read.
    TTrendWindow* OpenRecording(const QString& path);
    // Writes the log list with the time each line came as UTF-8 text; false (and the
    // error box) when the file cannot be written.
    bool SaveLog(const QString& path);

    // Presets from the command line: ports added to the adapter list after the system's,
    // the "Modbus TCP" tab's host and port.
    void ApplyStartOptions(const TStartOptions& options);
    // From now on keeps the user's choices in `settings` (adapter, baud rate and parity, host,
    // TCP port, firmware folder, the traffic monitor's place and filter), after putting back
    // those kept earlier. Without it the window starts from its design and remembers nothing.
    void RememberChoicesIn(std::shared_ptr<QSettings> settings);

    // The error box of the button handlers, the colour chooser (in: the colour last
    // chosen, out: the new one; false on cancel) and the file chooser (in: a folder to
    // start in, may be empty; out: the chosen file; false on cancel).
    // Replaceable so that tests never block on a modal dialog.
    std::function<void(const QString& message)> showError;
    std::function<bool(QColor& colour)> chooseColour;
    std::function<bool(QString& path)> chooseFile;
    // The save dialog (in: a proposed name, out: the chosen path; false on cancel) and the
    // box of "Über..."; replaceable like the ones above.
    std::function<bool(QString& path, const QString& filter)> chooseSaveFile;
    std::function<void(const QString& text)> showAbout;
    // Whether and how the TCP tab connects with TLS; its askPassphrase is replaceable like the boxes above.
    TlsChoice& Tls() { return tls; }

public slots:
    void FormCreate();
    // Both timer handlers drop every error: a failed tick must not stop the timers.
    void Timer1Timer();
    void Timer2Timer();
    void CheckBox1Click();
    void ComboBox3Enter();
    void Label34Click(QLabel* swatch);
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton14Click();
    void ButtonUseDeviceClick();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton3Click();
    void SpeedButton10Click();
    void SpeedButton4Click();
    void SpeedButton11Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton9Click();
    void SpeedButton12Click();
    void SpeedButton13Click();
    void TabSheet2Show();
    void IdTCPClient1Connected();
    void IdTCPClient1Disconnected();
    void MenuSaveLogClick();
    void MenuQuitClick();
    void MenuTrafficClick();
    void MenuAboutClick();
    void MenuSaveSettingsClick();
    void MenuLoadSettingsClick();
    void MenuUpdateRetriesClick();
    void MenuTrendClick();
    void MenuRecordStartClick();
    void MenuRecordStopClick();
    void MenuRecordOpenClick();
    // Shows the window and its open windows in `language` at once and remembers the choice.
    void MenuLanguageClick(TLanguage language);
    // "Optionen > Verbindung über TCP": Modbus TCP, or RTU frames for a serial device server.
    void MenuTcpFramingClick(bool rtuOverTcp);
    // "Optionen > Verbindung über TCP > Modbus/TCP Security (TLS)...": the TLS files of the TCP tab.
    void MenuTlsClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Retries of a firmware update when the menu entry is checked, for the whole update.
    static constexpr int kWindowUpdateRetries = 5;

    void ApplyDesignExtras();
    void BindControls();
    void WireEvents();
    // Runs a handler and shows any error it raises in the error box.
    void Guarded(const std::function<void()>& handler);
    void ReportDroppedError(const char* timer);
    void RequestCommand(JobCode job);
    void SetStatus(const QString& text);
    // A status or TCP state text of the window's own, kept by its German source so that a
    // change of language shows it anew.
    void SetOwnStatus(const char* source);
    void SetTcpState(const char* source);
    // Sets every text the design and this code set in the installed language; sends nothing.
    void Retranslate();
    void ShowScanProgress();
    // `key` is one of ChoiceKeys.
    void Remember(const char* key, const QVariant& value);
    QString RememberedFolder(const char* key) const;
    void RememberMonitor();
    void ExplainOpenFailure();
    void BuildMenu();
    // A frame passed the trace: a cycle the trends took is shown, a failed recording said.
    void OnTrace(const TraceNote& note) override;
    void RememberTrend();
    void ShowRecordingState();

    std::unique_ptr<Ui::TForm1> ui;
    std::array<QLabel*, 10> variantCaptionLabels{}; // the captions the relabel operations set
    TQtSerialDriver* serialDriver = nullptr; // the own driver, which can tell why a port did not open
    IFtdiDriver* driver = nullptr;
    ITcpClient* IdTCPClient1 = nullptr;
    QTimer* Timer1;
    QTimer* Timer2;

    std::unique_ptr<TLog> log;
    std::unique_ptr<TDeviceStack> devices; // driver, TCP client, adapter and foreign-master tap
    TFtdi* adapter = nullptr;
    std::unique_ptr<TAusgabe> binder;
    TRegister deviceRegisters;
    std::array<std::unique_ptr<TRGBW>, 4> rgbwCells;
    std::unique_ptr<TManager> manager;
    std::unique_ptr<TUpdate> update;
    QColor lastColour = Qt::black;
    QStringList extraPorts;
    std::shared_ptr<QSettings> choices; // null: nothing is remembered
    QString rememberedAdapter; // selected again once "1. Aktualisieren" lists it
    QPointer<QWidget> focusLeft; // the settings input that last lost the focus
    QString lastDroppedError; // said once on stderr until another one comes
    bool scanProgressShown = false;
    int progressMaximum = 0; // the bar's maximum before a scan took it over

    // The traffic ring, the trends (own and each slave heard) and the recorder.
    std::unique_ptr<TTrace> trace;
    TTrafficWindow* trafficWindow = nullptr;
    TTrendWindow* trendWindow = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* updateRetriesEntry = nullptr; // checked: an update repeats failed steps
    bool rtuOverTcp = false; // the TCP tab speaks RTU frames to a serial device server
    void ShowTcpFraming();
    std::map<std::string, std::pair<QString, QString>> tcpEnds; // local and peer "address:port" by link name
    std::string connectingTcpLabel;
    TlsChoice tls;
    TTlsDialog* tlsDialog = nullptr;
    const char* ownStatus = nullptr; // the status line's source while it shows a text of the window's own
    const char* tcpState = nullptr; // the TCP state label's source once set here
};
