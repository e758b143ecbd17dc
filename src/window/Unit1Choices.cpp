// The main window's remembered choices: what it takes from the settings file at start and keeps
// there as the technician works.
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <optional>

#include "ChoiceKeys.h"
#include "Manager.h"
#include "TrafficWindow.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "ui_Unit1.h"

void TForm1::RememberChoicesIn(std::shared_ptr<QSettings> settings)
{
    choices = std::move(settings);
    if (!choices)
        return;
    // Each value only where it is one the control can take; anything else keeps the design's.
    const QString host = choices->value(QLatin1String(ChoiceKeys::kTcpHost)).toString().trimmed();
    if (!host.isEmpty())
        ui->Edit7->setText(host);
    bool ok = false;
    const uint port = choices->value(QLatin1String(ChoiceKeys::kTcpPort)).toString().toUInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        ui->Edit15->setText(QString::number(port));
    const std::pair<QComboBox*, const char*> boxes[]
        = {{ui->ComboBox1, ChoiceKeys::kRtuBaud}, {ui->ComboBox2, ChoiceKeys::kRtuParity}};
    for (const auto& [box, key] : boxes) {
        const int index = choices->value(QString::fromLatin1(key)).toString().toInt(&ok);
        if (ok && index >= 0 && index < box->count())
            box->setCurrentIndex(index);
    }
    rememberedAdapter = choices->value(QLatin1String(ChoiceKeys::kRtuAdapter)).toString();
    rtuOverTcp = choices->value(QLatin1String(ChoiceKeys::kTcpFraming)).toString() == QLatin1String("rtu");
    tls.Restore(*choices);
    ShowTcpFraming();
    const bool retries = choices->value(QLatin1String(ChoiceKeys::kUpdateRetries)).toBool();
    updateRetriesEntry->setChecked(retries);
    manager->SetUpdateRetries(retries ? kWindowUpdateRetries : 0);
}

QString TForm1::RememberedFolder(const char* key) const
{
    return choices ? choices->value(QLatin1String(key)).toString() : QString();
}

void TForm1::Remember(const char* key, const QVariant& value)
{
    if (choices)
        choices->setValue(QLatin1String(key), value);
}

// The traffic monitor's place and filter, kept whenever it is hidden or the window closes.
void TForm1::RememberMonitor()
{
    if (!choices || trafficWindow == nullptr)
        return;
    const TTrafficWindow::State state = trafficWindow->SaveState();
    Remember(ChoiceKeys::kMonitorGeometry, state.geometry);
    Remember(ChoiceKeys::kMonitorFilter, state.filter.value_or(0));
    Remember(ChoiceKeys::kMonitorSlave, state.slave.value_or(0));
}

// The chosen rows and the place of "Verlauf", kept whenever it is hidden or the window closes.
void TForm1::RememberTrend()
{
    if (!choices || trendWindow == nullptr)
        return;
    Remember(ChoiceKeys::kTrendGeometry, trendWindow->saveGeometry());
    Remember(ChoiceKeys::kTrendKeys, trendWindow->ChosenKeys());
}
