#include "ResetFaultCommand.h"

#include "Console.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "Manager.h"
#include "Session.h"

using namespace KmmExit;

int TResetFaultCommand::Run(const KmmCall& call)
{
    TSession& session = *call.session;
    if (const int code = TLinkOptions::Connect(call.options, session); code != kDone)
        return code;
    if (const int code = TLinkOptions::CheckFirmware(session); code != kDone)
        return code;
    QString reason;
    KmmJson::Set(QStringLiteral("changed"), true);
    if (!session.RunJob(JobCode::ResetFault, TSession::kWriteTimeoutMs, reason))
        return Fail(kDeviceError, tr("Fehler zurücksetzen fehlgeschlagen: %1").arg(reason));
    Err(tr("Fehler erfolgreich zurückgesetzt."));
    return kDone;
}
