#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>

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
