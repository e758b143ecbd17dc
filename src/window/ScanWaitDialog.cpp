#include "ScanWaitDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ChoiceKeys.h"

TScanWaitDialog::TScanWaitDialog(int currentMs, QWidget* parent)
    : QDialog(parent)
    , spin(new QSpinBox(this))
{
    setObjectName(QStringLiteral("ScanWaitDialog"));
    setWindowTitle(tr("Wartezeit beim Scan"));
    auto* label = new QLabel(tr("So lange wartet der Scan über Modbus TCP auf jede Adresse. Hinter einem Gateway "
                                "länger als dessen Versuche zusammen (Vorgabe 1000 ms)."),
        this);
    label->setWordWrap(true);
    spin->setObjectName(QStringLiteral("SpinScanWait"));
    spin->setRange(kMinMs, kMaxMs);
    spin->setSingleStep(kMinMs);
    spin->setSuffix(QStringLiteral(" ms"));
    spin->setValue(currentMs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(spin);
    layout->addWidget(buttons);
}

int TScanWaitDialog::WaitMs() const
{
    return spin->value();
}

int TScanWaitDialog::Remembered(const QSettings& choices)
{
    bool ok = false;
    const int ms = choices.value(QLatin1String(ChoiceKeys::kScanWait)).toString().toInt(&ok);
    return ok && ms >= kMinMs && ms <= kMaxMs ? ms : kDefaultMs;
}
