#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <functional>

// Writes `content` to `path` through a temporary file, so that a failed save leaves an
// earlier file of that name as it was; false with the reason when it cannot be written.
inline bool SaveFile(const QString& path, const QByteArray& content, QString& reason)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    reason = file.errorString();
    return false;
}

// The same for content that `write` puts into the file itself (false when a write failed), so that
// a large file need not be built in memory first.
inline bool SaveFile(const QString& path, const std::function<bool(QIODevice& file)>& write, QString& reason)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && write(file) && file.commit())
        return true;
    reason = file.errorString();
    return false;
}
