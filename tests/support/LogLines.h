#pragma once
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

// The lines of the window's log list "LogMemo", oldest first; empty when it is missing.
inline QStringList LogLines(QWidget* form)
{
    auto* list = form->findChild<QPlainTextEdit*>(QStringLiteral("LogMemo"));
    const QString text = list != nullptr ? list->toPlainText() : QString();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
