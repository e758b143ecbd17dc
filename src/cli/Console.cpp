#include "Console.h"

#include <cstdio>
#include <unistd.h>

void Err(const QString& line)
{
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
    Err(message);
    return code;
}

bool OnTerminal()
{
    return isatty(fileno(stderr)) != 0;
}

void DrawBar(const QString& title, int done, int total)
{
    const int width = 40;
    const int filled = total > 0 ? done * width / total : 0;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
    std::fprintf(stderr, "\r%s [%s] %d/%d", title.toUtf8().constData(), bar.toLatin1().constData(), done, total);
    std::fflush(stderr);
}

void ClearBarLine()
{
    std::fputs("\r\033[K", stderr);
}
