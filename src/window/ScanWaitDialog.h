#pragma once
#include <QDialog>

class QSettings;
class QSpinBox;

// "Optionen > Verbindung über TCP > Wartezeit beim Scan...": how long the scan over Modbus TCP
// waits for each address, in ms. Behind a gateway that tries a silent unit several times the
// window's 1 s is too short, and the answers arrive after the next address was asked.
class TScanWaitDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDefaultMs = 1000; // the window's 100 ticks
    static constexpr int kMinMs = 100;
    static constexpr int kMaxMs = 60000;

    explicit TScanWaitDialog(int currentMs, QWidget* parent = nullptr);
    int WaitMs() const;
    // The remembered wait; kDefaultMs where none is kept or the kept one is out of range.
    static int Remembered(const QSettings& choices);

private:
    QSpinBox* spin;
};
