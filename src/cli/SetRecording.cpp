/*
 * Adds a single write to a trend recording, in two steps that share state. Check must come first:
 * it finds out whether the file exists, reads its columns and refuses an unsuitable one. Append
 * relies on those findings to choose between adding a line and creating the file with its head,
 * and the open flags make it fail if the file has appeared or vanished since.
 */
#include "SetRecording.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <string>

#include "Console.h"
#include "TrendCsv.h"

using namespace KmmExit;

namespace {

constexpr qint64 kLongestHeadLine = qint64{1} << 20; // a head line of every column is a few kB
constexpr int kHeadLines = 3; // keys, labels, units

// One line of the head with its end, empty where the file has none within the bound.
QByteArray HeadLine(QFile& file)
{
    // An overlong line and one cut off by the end of the file both lack the newline and come back
    // empty. A blank line still counts, since it holds its newline.
    const QByteArray line = file.readLine(kLongestHeadLine);
    return line.endsWith('\n') ? line : QByteArray();
}

} // namespace

TSetRecording::TSetRecording(QString path)
    : path(std::move(path))
{ }

int TSetRecording::Refuse(const QString& why) const
{
    return Fail(kUsageError, tr("Aufzeichnung \"%1\" nicht verwendbar: %2").arg(path, why));
}

int TSetRecording::Check(const std::vector<const CatalogEntry*>& keys)
{
    const QFileInfo info(path);
    exists = info.exists();
    QStringList missing;
    if (!exists) {
        for (const CatalogEntry* key : keys) {
            if (RecordingColumn(key->key) == nullptr)
                missing << QString::fromLatin1(key->key);
        }
        if (!missing.isEmpty())
            return Refuse(tr("eine Aufzeichnung hat keine Spalte für %1.").arg(missing.join(QStringLiteral(", "))));
        // For a bare name such as "run.csv" this is the current folder.
        const QFileInfo folder(info.absolutePath());
        if (!folder.isDir() || !folder.isWritable())
            return Refuse(tr("der Ordner \"%1\" fehlt oder ist nicht beschreibbar.").arg(folder.filePath()));
        return kDone;
    }
    if (info.isDir())
        return Refuse(tr("das ist ein Ordner."));
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return Refuse(info.isFile() ? file.errorString() : tr("keine Datei."));
    const QByteArray keyLine = HeadLine(file);
    bool head = RecordingColumnsOf(keyLine.trimmed().toStdString(), columns);
    for (int i = 1; head && i < kHeadLines; ++i)
        head = !HeadLine(file).isEmpty();
    if (!head)
        return Refuse(tr("keine Verlaufsaufzeichnung dieser Version (erste Zeile \"%1,...\" mit Kopf aus drei Zeilen).")
                          .arg(QLatin1String(kTrendCsvFormat)));
    for (const CatalogEntry* key : keys) {
        if (std::find(columns.begin(), columns.end(), key) == columns.end())
            missing << QString::fromLatin1(key->key);
    }
    if (!missing.isEmpty())
        return Refuse(tr("sie hat keine Spalte für %1; eine neue Datei bekommt alle Spalten.")
                          .arg(missing.join(QStringLiteral(", "))));
    char last = 0;
    // The head loop has proved complete lines, so the file is not empty and size() - 1 is a valid
    // position.
    if (!file.seek(file.size() - 1) || !file.getChar(&last) || last != '\n')
        return Refuse(tr("die letzte Zeile ist nicht abgeschlossen; eine Zeile dahinter wäre unlesbar."));
    file.close();
    // Tests write access without changing the file: Append keeps QFile from truncating it,
    // ExistingOnly from creating it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return Refuse(file.errorString());
    return kDone;
}

bool TSetRecording::Append(const TrendCycle& cycle, bool basic, QString& reason) const
{
    std::string text;
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    // This is the state Check found, and it is not updated here. After creating a file, a second
    // Append without a new Check would fail on NewOnly.
    if (exists) {
        text = TrendCsvLine(columns, cycle, basic);
        mode |= QIODevice::ExistingOnly;
    } else {
        const std::vector<const CatalogEntry*> all = RecordingColumns(TrendColumns(basic));
        text = TrendCsvHeader(all, basic) + TrendCsvLine(all, cycle, basic);
        mode |= QIODevice::NewOnly;
    }
    QFile file(path);
    // A short write counts as failure too, as a partial line may then be in the file.
    if (!file.open(mode)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        reason = file.errorString();
        return false;
    }
    file.close();
    // close() returns nothing, so an error while closing shows only here.
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    return true;
}
