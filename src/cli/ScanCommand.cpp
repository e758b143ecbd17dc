#include "ScanCommand.h"

#include <QJsonArray>
#include <cstdio>

#include "Console.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "Session.h"

using namespace KmmExit;

QList<QCommandLineOption> TScanCommand::Options()
{
    return {TLinkOptions::ScanTimeout()};
}

int TScanCommand::Run(const KmmCall& call)
{
    TSession& session = *call.session;
    if (const int code = TLinkOptions::Open(call.options, session, true); code != kDone)
        return code;
    const bool bar = OnTerminal();
    int last = -1;
    QJsonArray slaves;
    QString reason;
    const bool done = session.Scan(
        [bar, &slaves](int slave) {
            if (bar)
                ClearBarLine();
            if (KmmJson::On())
                slaves.append(slave);
            else
                Out(QStringLiteral("%1\n").arg(slave));
        },
        [bar, &last](int probed, int total) {
            if (bar && probed != last && probed > 0) {
                last = probed;
                DrawBar(tr("Scanne..."), probed, total);
            }
        },
        reason);
    if (bar)
        std::fputs("\n", stderr);
    KmmJson::Set(QStringLiteral("slaves"), slaves);
    return done ? kDone : Fail(kDeviceError, reason);
}
