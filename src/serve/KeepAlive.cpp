#include "KeepAlive.h"

#include <QAbstractSocket>
#include <QVariant>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

void ServeKeepAlive::Apply(QAbstractSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#if defined(TCP_KEEPIDLE) && defined(TCP_KEEPINTVL) && defined(TCP_KEEPCNT)
#ifdef _WIN32
    const auto descriptor = static_cast<SOCKET>(socket.socketDescriptor());
#else
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
#endif
    const struct {
        int name;
        int value;
    } kSettings[] = {{TCP_KEEPIDLE, kIdleS}, {TCP_KEEPINTVL, kIntervalS}, {TCP_KEEPCNT, kProbes}};
    for (const auto& setting : kSettings)
        ::setsockopt(
            descriptor, IPPROTO_TCP, setting.name, reinterpret_cast<const char*>(&setting.value), sizeof setting.value);
#endif
}
