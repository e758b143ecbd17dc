#include "PortsCommand.h"

#include <string>
#include <vector>

#include "Console.h"
#include "KmmCall.h"
#include "Session.h"

int TPortsCommand::Run(const KmmCall& call)
{
    std::vector<std::string> ports;
    std::vector<std::string> details;
    call.session->ListPorts(ports, details);
    for (size_t i = 0; i < ports.size(); ++i)
        Out(QStringLiteral("%1\t%2\n")
                .arg(QString::fromStdString(ports[i]),
                    i < details.size() ? QString::fromLatin1(details[i].c_str()) : QString()));
    if (ports.empty())
        Err(tr("Keine Schnittstelle gefunden."));
    return KmmExit::kDone;
}
