#pragma once
#include <QFileDialog>
#include <QString>
#include <QWidget>
#include <functional>

// The save dialog behind a window's replaceable chooseSaveFile hook: in, the proposed path;
// out, the chosen one; false when the user cancels.
inline std::function<bool(QString& path, const QString& filter)> SaveFileDialog(QWidget* parent)
{
    return [parent](QString& path, const QString& filter) {
        const QString chosen = QFileDialog::getSaveFileName(parent, parent->windowTitle(), path, filter);
        if (chosen.isEmpty())
            return false;
        path = chosen;
        return true;
    };
}
