#pragma once

class QAbstractSocket;

// TCP keep-alive on a client's connection, with probes soon enough that a peer gone without a word
// (a rebooted energy manager, a pulled cable) frees its connection in about two minutes, not after
// the system's two hours, since kmm serve has no idle time-out of its own.
namespace ServeKeepAlive {
constexpr int kIdleS = 60; // quiet seconds before the first probe
constexpr int kIntervalS = 10; // between unanswered probes
constexpr int kProbes = 5; // unanswered probes that end the connection

void Apply(QAbstractSocket& socket);
} // namespace ServeKeepAlive
