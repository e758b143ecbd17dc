#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class TListener;
struct HeardFrame;
class IListenSource;
class TTrace;

// "Mithören": listens on a serial port opened for reading only, or through a serial device
// server (HOST:PORT typed into the port box) over a TCP connection that is never written to,
// and puts every frame heard, with its inferred direction and its meaning, into the traffic
// monitor's store. Nothing is ever sent.
class TListenBar : public QWidget {
    Q_OBJECT

public:
    explicit TListenBar(TTrace& trace, QWidget* parent = nullptr);
    ~TListenBar() override;

    // The window's adapter list (the --port entries included); the port its own RTU link
    // holds, empty while none; the error box. Replaceable, so tests need no main window.
    std::function<QStringList()> ports;
    std::function<QString()> ownPort;
    std::function<void(const QString& message)> showError;

    bool IsListening() const;
    // Starts listening on the port, baud rate and line format chosen; false (and the error box) when refused.
    bool Start();
    void Stop();
    // Fills the port list anew from `ports`, keeping the choice where it is still listed.
    void RefreshPorts();
    // The link name listened frames carry in the monitor: "Mithören /dev/ttyUSB0".
    QString LinkName() const { return linkName; }

public slots:
    void StartStopClick();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Poll();
    void ShowState();

    TTrace& trace;
    QComboBox* portBox;
    QComboBox* baudBox;
    QComboBox* formatBox;
    QPushButton* startButton;
    QLabel* stateLabel;
    QLabel* portLabel;
    QTimer* pollTimer;
    std::unique_ptr<IListenSource> port;
    std::unique_ptr<TListener> listener;
    std::vector<uint8_t> chunk;
    std::string link;
    QString linkName;
    QStringList servers; // device servers listened to since the window opened, kept in the list
    int polls = 0;
};
