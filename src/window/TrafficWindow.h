#pragma once
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class TTrace;
class TTraffic;
class TTrafficModel;
class TListenBar;

// "Datenverkehr": every frame to and from the controllers with its outcome, from the
// store the transaction engine reports to. A window of its own, never modal. While shown
// it catches up with the store twice a second.
class TTrafficWindow : public QWidget {
    Q_OBJECT

public:
    explicit TTrafficWindow(TTrace& trace, QWidget* parent = nullptr);
    ~TTrafficWindow() override;

    // The save dialog (in: a proposed name, out: the chosen path; false on cancel) and the
    // error box; replaceable so that tests never block on a modal dialog.
    std::function<bool(QString& path, const QString& filter)> chooseSaveFile;
    std::function<void(const QString& message)> showError;

    // Writes the rows shown, as text or CSV; false (and the error box) when the file cannot be written.
    bool SaveText(const QString& path);
    bool SaveCsv(const QString& path);
    // Writes the rows shown with bytes as a pcap file for Wireshark: RTU frames as Modbus RTU,
    // TCP messages in Ethernet/IPv4/TCP. One file holds one kind: those of the other are left
    // out and said so. False (and the error box) when nothing could be written.
    bool SavePcap(const QString& path);

    // The two ends ("address:port") of a TCP link by its name in the monitor; false when unknown.
    std::function<bool(const std::string& link, QString& local, QString& peer)> tcpEndpoints;
    std::function<void(const QString& message)> showInformation;

    TListenBar& Listen() { return *listenBar; }

    TTrafficModel& Model() { return *model; }
    QString CountersText() const;

    // What the monitor keeps between runs: its place on the screen, the filter and the slave shown.
    struct State {
        QByteArray geometry;
        std::optional<int> filter;
        std::optional<int> slave;
    };
    State SaveState() const;
    // Takes what fits; a filter or slave the boxes do not offer leaves that box as it is.
    void RestoreState(const State& state);

public slots:
    // Takes the new frames into the table (unless paused) and renews the counters.
    void Refresh();
    void FilterChanged();
    void ClearClick();
    void SaveTextClick();
    void SaveCsvClick();
    void SavePcapClick();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool Save(const QString& path, const std::string& content);
    // Sets every text of the window in the installed language.
    void Retranslate();

    TTraffic& traffic;
    TTrafficModel* model;
    QTableView* table;
    QComboBox* filterBox;
    QSpinBox* slaveBox;
    QPushButton* pauseButton;
    QPushButton* clearButton;
    QPushButton* saveTextButton;
    QPushButton* saveCsvButton;
    QPushButton* savePcapButton;
    QLabel* showLabel;
    QCheckBox* followBox;
    QLabel* countersLabel;
    TListenBar* listenBar;
    QTimer* refreshTimer;
    bool behind = false; // hidden (not just minimised) since the rows were last brought up to date
};
