#include "TlsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include "ChoiceKeys.h"

namespace {
struct FileRow {
    const char* caption;
    const char* edit;
    const char* button;
};
constexpr FileRow kRows[] = {
    {QT_TRANSLATE_NOOP("TTlsDialog", "CA des Servers:"), "EditTlsCa", "ButtonTlsCa"},
    {QT_TRANSLATE_NOOP("TTlsDialog", "Eigenes Zertifikat:"), "EditTlsCert", "ButtonTlsCert"},
    {QT_TRANSLATE_NOOP("TTlsDialog", "Schlüssel:"), "EditTlsKey", "ButtonTlsKey"},
};
constexpr const char* kHint = QT_TRANSLATE_NOOP("TTlsDialog",
    "Mit TLS verbindet \"3. Verbinden\" zu Host und Port des Reiters (Modbus/TCP Security, üblich Port 802). "
    "Die Rolle des Zertifikats bestimmt, was der Server erlaubt. Die Passphrase des Schlüssels wird beim "
    "Verbinden erfragt und nicht gespeichert.");
} // namespace

bool AskPassphraseInBox(QWidget* parent, const QString& keyFile, QString& passphrase)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, TTlsDialog::tr("Modbus/TCP Security (TLS)"),
        TTlsDialog::tr("Passphrase für %1:").arg(keyFile), QLineEdit::Password, QString(), &ok);
    if (!ok || typed.isEmpty())
        return false;
    passphrase = typed;
    return true;
}

TTlsSettings TlsChoice::Settings() const
{
    TTlsSettings settings;
    settings.caFile = caFile;
    settings.certFile = certFile;
    settings.keyFile = keyFile;
    if (askPassphrase)
        settings.askPassphrase
            = [ask = askPassphrase, file = keyFile](QString& passphrase) { return ask(file, passphrase); };
    return settings;
}

void TlsChoice::Restore(const QSettings& settings)
{
    on = settings.value(QLatin1String(ChoiceKeys::kTlsOn)).toBool();
    caFile = settings.value(QLatin1String(ChoiceKeys::kTlsCa)).toString();
    certFile = settings.value(QLatin1String(ChoiceKeys::kTlsCert)).toString();
    keyFile = settings.value(QLatin1String(ChoiceKeys::kTlsKey)).toString();
}

void TlsChoice::Keep(QSettings& settings) const
{
    settings.setValue(QLatin1String(ChoiceKeys::kTlsOn), on);
    settings.setValue(QLatin1String(ChoiceKeys::kTlsCa), caFile);
    settings.setValue(QLatin1String(ChoiceKeys::kTlsCert), certFile);
    settings.setValue(QLatin1String(ChoiceKeys::kTlsKey), keyFile);
}

TTlsDialog::TTlsDialog(const TlsChoice& choice, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TlsDialog"));
    auto* grid = new QGridLayout(this);
    use = new QCheckBox(this);
    use->setObjectName(QStringLiteral("CheckBoxTls"));
    grid->addWidget(use, 0, 0, 1, 3);
    QLineEdit** edits[] = {&ca, &cert, &key};
    for (int row = 0; row < 3; ++row) {
        labels[row] = new QLabel(this);
        QLineEdit* edit = *edits[row] = new QLineEdit(this);
        edit->setObjectName(QLatin1String(kRows[row].edit));
        edit->setMinimumWidth(360);
        auto* choose = new QPushButton(QStringLiteral("..."), this);
        choose->setObjectName(QLatin1String(kRows[row].button));
        buttons[row] = choose;
        grid->addWidget(labels[row], row + 1, 0);
        grid->addWidget(edit, row + 1, 1);
        grid->addWidget(choose, row + 1, 2);
        connect(choose, &QPushButton::clicked, this, [this, edit] {
            QString path = edit->text();
            if (chooseFile && chooseFile(path))
                edit->setText(path);
        });
    }
    auto* hint = new QLabel(this);
    hint->setWordWrap(true);
    labels[3] = hint;
    grid->addWidget(hint, 4, 0, 1, 3);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setObjectName(QStringLiteral("ButtonBoxTls"));
    grid->addWidget(box, 5, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, [this] {
        if (!onAccepted)
            return;
        TlsChoice chosen;
        chosen.on = use->isChecked();
        chosen.caFile = ca->text().trimmed();
        chosen.certFile = cert->text().trimmed();
        chosen.keyFile = key->text().trimmed();
        onAccepted(chosen);
    });
    Retranslate();
    Show(choice);
}

void TTlsDialog::Show(const TlsChoice& choice)
{
    use->setChecked(choice.on);
    ca->setText(choice.caFile);
    cert->setText(choice.certFile);
    key->setText(choice.keyFile);
}

void TTlsDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QDialog::changeEvent(event);
}

void TTlsDialog::Retranslate()
{
    setWindowTitle(tr("Modbus/TCP Security (TLS)"));
    use->setText(tr("Über TLS verbinden (Modbus/TCP Security)"));
    for (int row = 0; row < 3; ++row)
        static_cast<QLabel*>(labels[row])->setText(tr(kRows[row].caption));
    static_cast<QLabel*>(labels[3])->setText(tr(kHint));
}
