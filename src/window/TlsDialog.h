#pragma once
#include <QDialog>
#include <QString>
#include <functional>

#include "TlsSettings.h"

class QCheckBox;
class QLineEdit;
class QSettings;

// The window's choice of Modbus/TCP Security for the TCP tab: whether, and with which files.
// The key's passphrase is never kept: it is asked when a connection needs it.
struct TlsChoice {
    bool on = false;
    QString caFile;
    QString certFile;
    QString keyFile;
    // Asks for the passphrase of `keyFile`; false on cancel. Replaceable: tests never block on a box.
    std::function<bool(const QString& keyFile, QString& passphrase)> askPassphrase;

    TTlsSettings Settings() const;
    void Restore(const QSettings& settings);
    void Keep(QSettings& settings) const;
};

// The passphrase box of the window: false when the user cancels or types nothing.
bool AskPassphraseInBox(QWidget* parent, const QString& keyFile, QString& passphrase);

// "Optionen > Verbindung über TCP > Modbus/TCP Security (TLS)...": a window of its own that
// edits a TlsChoice and hands it back on "OK".
class TTlsDialog : public QDialog {
    Q_OBJECT

public:
    TTlsDialog(const TlsChoice& choice, QWidget* parent);
    // Shows `choice` in the fields again (when the dialog is opened once more).
    void Show(const TlsChoice& choice);
    // The file chooser (in: a file to start from, may be empty; out: the chosen one; false on cancel).
    std::function<bool(QString& path)> chooseFile;
    // Called with the fields' choice on "OK".
    std::function<void(const TlsChoice& choice)> onAccepted;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();

    QCheckBox* use;
    QLineEdit* ca;
    QLineEdit* cert;
    QLineEdit* key;
    QWidget* labels[4];
    QWidget* buttons[3];
};
