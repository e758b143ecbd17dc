#pragma once
#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <QWidget>

// The lines of the window's log list "LogMemo", oldest first, as its model holds them; empty
// when it is missing.
inline QStringList LogLines(QWidget* form)
{
    QStringList lines;
    auto* list = form->findChild<QAbstractItemView*>(QStringLiteral("LogMemo"));
    if (list == nullptr || list->model() == nullptr)
        return lines;
    const QAbstractItemModel& model = *list->model();
    for (int row = 0; row < model.rowCount(); ++row)
        lines.push_back(model.data(model.index(row, 0)).toString());
    return lines;
}
