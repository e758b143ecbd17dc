#pragma once
#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

// A firmware image of `blocks` random 64-byte blocks written to `path`, as a test hands it to the
// program to send; empty when the file cannot be written. Random, so that a block sent twice,
// skipped or out of place shows in the image that arrives.
inline QByteArray WriteRandomImage(const QString& path, int blocks)
{
    constexpr int kBlockBytes = 64;
    QByteArray image(blocks * kBlockBytes, Qt::Uninitialized);
    for (char& c : image)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        return QByteArray();
    return image;
}
