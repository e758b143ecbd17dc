// The main window's files: the log, the settings of a controller, and the recordings of "Verlauf".
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Ausgabe.h"
#include "ChoiceKeys.h"
#include "LogList.h"
#include "Manager.h"
#include "SaveFile.h"
#include "SettingsBackup.h"
#include "Trend.h"
#include "TrendCsv.h"
#include "TrendSources.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "ui_Unit1.h"

void TForm1::MenuSaveLogClick()
{
    QString path = QStringLiteral("log.txt");
    if (chooseSaveFile(path, tr("Textdateien (*.txt)")))
        SaveLog(path);
}

bool TForm1::SaveLog(const QString& path)
{
    QString reason;
    if (SaveFile(
            path, [this](QIODevice& file) { return ui->LogMemo->Model().Write(file); }, reason))
        return true;
    showError(tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason));
    return false;
}

// The settings last read, in the file format of kmm.
void TForm1::MenuSaveSettingsClick()
{
    TSettingsBackup backup;
    if (!TakeBackup(deviceRegisters, manager->SlaveAddress(), QStringLiteral(KMM_VERSION), backup)) {
        showError(tr("Keine Einstellungen gelesen: bitte zuerst mit einer Ladesteuerung verbinden."));
        return;
    }
    const QString folder = RememberedFolder(ChoiceKeys::kBackupFolder);
    QString path = folder.isEmpty() ? QStringLiteral("einstellungen.json")
                                    : QDir(folder).filePath(QStringLiteral("einstellungen.json"));
    if (!chooseSaveFile(path, tr("Einstellungen (*.json)")))
        return;
    QString reason;
    if (!SaveFile(path, BackupToJson(backup), reason))
        showError(tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason));
    else
        Remember(ChoiceKeys::kBackupFolder, QFileInfo(path).absolutePath());
}

// Shows a file's settings in the inputs and sends nothing: "Änderungen übernehmen" writes them.
void TForm1::MenuLoadSettingsClick()
{
    QString path = RememberedFolder(ChoiceKeys::kBackupFolder);
    if (!chooseFile(path))
        return;
    Remember(ChoiceKeys::kBackupFolder, QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(tr("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file.errorString()));
        return;
    }
    TSettingsBackup backup;
    QString reason;
    if (!BackupFromJson(file.read(TSettingsBackup::kMaxFileBytes + 1), backup, reason)) {
        showError(reason);
        return;
    }
    SettingsPlan plan;
    switch (PlanBackup(backup, deviceRegisters, PlanOptions{}, plan)) {
    case SettingsPlan::Result::Planned:
        break;
    case SettingsPlan::Result::ValueNotAllowed:
        showError(
            tr("Ungültiger Wert für \"%1\" bei dieser Ladesteuerung.").arg(QString::fromLatin1(plan.offending->key)));
        return;
    default:
        showError(tr("Die Datei gehört zu einer anderen Ladesteuerung (Variante \"%1\") "
                     "oder es ist noch keine Ladesteuerung gelesen.")
                      .arg(backup.variant));
        return;
    }
    ApplyPlan(plan, deviceRegisters);
    // The reads still under way store into the table but leave the loaded inputs alone.
    StopAutoRefresh();
    binder->Release();
    binder->Refresh();
    binder->KeepAll();
}

TTrend& TForm1::Trend()
{
    return trace->Trends().Own();
}

void TForm1::OnTrace(const TraceNote& note)
{
    if (note.cycle == nullptr)
        return;
    if (trendWindow != nullptr)
        trendWindow->TrendChanged();
    if (!note.recordingFailed)
        return;
    const TTrendRecorder* recorder = &trace->Recorder();
    // Called from inside a tick: the box opens once the tick is over, and polling goes on.
    const QString message = tr("Aufzeichnung beendet: \"%1\" kann nicht weiter geschrieben werden: %2")
                                .arg(QString::fromStdU16String(recorder->Path().u16string()),
                                    QString::fromLocal8Bit(recorder->Error().c_str()));
    ShowRecordingState();
    QTimer::singleShot(0, this, [this, message] { showError(message); });
}

void TForm1::ShowRecordingState()
{
    findChild<QAction*>(QStringLiteral("ActionRecordStart"))->setEnabled(!trace->Recorder().IsOpen());
    findChild<QAction*>(QStringLiteral("ActionRecordStop"))->setEnabled(trace->Recorder().IsOpen());
}

bool TForm1::IsRecording() const
{
    return trace->Recorder().IsOpen();
}

bool TForm1::StartRecording(const QString& path)
{
    std::vector<const CatalogEntry*> columns;
    const bool basic = deviceRegisters.IsKnownDevice() && deviceRegisters.IsBasic();
    if (deviceRegisters.IsKnownDevice()) {
        columns = TrendColumns(basic);
    } else {
        columns = AllTrendColumns();
    }
    std::string reason;
    const bool opened = trace->Recorder().Open(
        std::filesystem::path(path.toStdU16String()), RecordingColumns(std::move(columns)), basic, reason);
    ShowRecordingState();
    if (!opened)
        showError(
            tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, QString::fromLocal8Bit(reason.c_str())));
    return opened;
}

void TForm1::MenuRecordStartClick()
{
    const QString folder = RememberedFolder(ChoiceKeys::kTrendFolder);
    const QString name = QStringLiteral("verlauf-%1.csv")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = folder.isEmpty() ? name : QDir(folder).filePath(name);
    if (!chooseSaveFile(path, tr("Aufzeichnungen (*.csv)")))
        return;
    if (StartRecording(path))
        Remember(ChoiceKeys::kTrendFolder, QFileInfo(path).absolutePath());
}

void TForm1::MenuRecordStopClick()
{
    trace->Recorder().Close();
    ShowRecordingState();
}

TTrendWindow* TForm1::OpenRecording(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(tr("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file.errorString()));
        return nullptr;
    }
    std::istringstream in(file.readAll().toStdString());
    auto loaded = std::make_unique<TTrendSources>();
    std::string message;
    if (!ReadTrendCsv(in, *loaded, message)) {
        showError(QStringLiteral("%1: %2").arg(path, QString::fromStdString(message)));
        return nullptr;
    }
    auto* window = new TTrendWindow(*loaded, false, this);
    // A recording of a bus listened to only shows the first slave heard.
    if (!loaded->Own().HasSamples() && !loaded->HeardSlaves().empty())
        window->SetSource(loaded->HeardSlaves().front());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetTitleDetail(QFileInfo(path).fileName());
    window->showError = showError;
    window->chooseSaveFile = chooseSaveFile;
    connect(window, &QObject::destroyed, this, [owned = loaded.release()] { delete owned; });
    window->show();
    if (!message.empty())
        showError(QStringLiteral("%1: %2").arg(path, QString::fromStdString(message)));
    return window;
}

void TForm1::MenuRecordOpenClick()
{
    QString path = RememberedFolder(ChoiceKeys::kTrendFolder);
    if (!chooseFile(path))
        return;
    Remember(ChoiceKeys::kTrendFolder, QFileInfo(path).absolutePath());
    OpenRecording(path);
}
