#include "Console.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

struct JsonResult {
    bool on = false;
    QJsonObject fields;
    QJsonArray messages;
    QString failure; // the message of the first Fail
};

JsonResult& Result()
{
    static JsonResult result;
    return result;
}

} // namespace

void Err(const QString& line)
{
    if (Result().on)
        Result().messages.append(line);
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void Out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int Fail(int code, const QString& message)
{
    if (Result().on && Result().failure.isEmpty())
        Result().failure = message;
    Err(message);
    return code;
}

bool OnTerminal()
{
    return isatty(fileno(stderr)) != 0;
}

void DrawBar(const QString& title, int64_t done, int64_t total)
{
    const int64_t width = 40;
    const int filled = static_cast<int>(total > 0 ? std::clamp<int64_t>(done, 0, total) * width / total : 0);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(static_cast<int>(width) - filled, QLatin1Char('.'));
    const QString line = QStringLiteral("\r%1 [%2] %3/%4").arg(title, bar).arg(done).arg(total);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void ClearBarLine()
{
    std::fputs("\r\033[K", stderr);
}

void KmmJson::Start(const QString& command)
{
    JsonResult& result = Result();
    result.on = true;
    result.fields = QJsonObject{{QStringLiteral("schema"), QLatin1String(kSchema)},
        {QStringLiteral("command"), command}, {QStringLiteral("changed"), false}};
}

bool KmmJson::On()
{
    return Result().on;
}

void KmmJson::Set(const QString& key, const QJsonValue& value)
{
    Result().fields.insert(key, value);
}

void KmmJson::Finish(int code)
{
    JsonResult& result = Result();
    if (!result.on)
        return;
    QJsonObject object = result.fields;
    object.insert(QStringLiteral("ok"), code == KmmExit::kDone);
    object.insert(QStringLiteral("exit"), code);
    if (code != KmmExit::kDone) {
        QString error = result.failure;
        if (error.isEmpty() && !result.messages.isEmpty())
            error = result.messages.first().toString();
        object.insert(QStringLiteral("error"), error);
    }
    object.insert(QStringLiteral("messages"), result.messages);
    Out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}
