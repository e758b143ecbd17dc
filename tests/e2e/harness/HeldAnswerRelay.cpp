#include "HeldAnswerRelay.h"

#include "SimHarness.h"

#include <QDir>

namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr qsizetype kTcpHeader = 6;

// Writes at once rather than on the next turn of the event loop, so that a tick sees the bytes.
void Send(QIODevice& to, const QByteArray& bytes)
{
    to.write(bytes);
    if (auto* socket = qobject_cast<QAbstractSocket*>(&to))
        socket->flush();
    else if (auto* line = qobject_cast<QSerialPort*>(&to))
        line->flush();
}

} // namespace

THeldAnswerRelay::THeldAnswerRelay(const QTimer& ticks, int held)
    : heldTicks(held)
{
    connect(&ticks, &QTimer::timeout, this, &THeldAnswerRelay::OnTick);
}

THeldAnswerRelay::~THeldAnswerRelay()
{
    windowLine.close();
    simLine.close();
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        if (!socat.waitForFinished(kStartTimeoutMs))
            socat.kill();
        socat.waitForFinished(kStartTimeoutMs);
    }
}

bool THeldAnswerRelay::StartTcp(uint16_t port, QString& error)
{
    tcp = true;
    simPort = port;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        error = "the relay cannot listen: " + server.errorString();
        return false;
    }
    connect(&server, &QTcpServer::newConnection, this, [this] {
        // One client at a time, as the window has one connection; a new one replaces the old.
        windowSocket.reset(server.nextPendingConnection());
        if (!windowSocket)
            return;
        windowSocket->setParent(nullptr);
        simSocket = std::make_unique<QTcpSocket>();
        simSocket->connectToHost(QHostAddress::LocalHost, simPort);
        if (!simSocket->waitForConnected(kStartTimeoutMs)) {
            windowSocket->close();
            return;
        }
        fromSim.clear();
        rest.clear();
        ticksLeft = -1;
        connect(windowSocket.get(), &QTcpSocket::disconnected, simSocket.get(), &QTcpSocket::disconnectFromHost);
        connect(simSocket.get(), &QTcpSocket::disconnected, windowSocket.get(), &QTcpSocket::disconnectFromHost);
        Join(*windowSocket, *simSocket);
    });
    return true;
}

bool THeldAnswerRelay::StartRtu(const QString& simDevice, const QString& folder, QString& error)
{
    tcp = false;
    if (!QDir().mkpath(folder)) {
        error = "the relay cannot make " + folder;
        return false;
    }
    masterDevice = folder + "/relay-master";
    const QString relayEnd = folder + "/relay-end";
    if (!StartPtyPair(socat, relayEnd, masterDevice, error))
        return false;
    for (auto [line, path] : {std::pair{&windowLine, relayEnd}, std::pair{&simLine, simDevice}}) {
        line->setPortName(path);
        if (!line->open(QIODevice::ReadWrite)) {
            error = "the relay cannot open " + path + ": " + line->errorString();
            return false;
        }
    }
    Join(windowLine, simLine);
    return true;
}

void THeldAnswerRelay::Join(QIODevice& windowSide, QIODevice& simSide)
{
    toWindow = &windowSide;
    connect(&windowSide, &QIODevice::readyRead, this, [&windowSide, &simSide] { Send(simSide, windowSide.readAll()); });
    connect(&simSide, &QIODevice::readyRead, this, [this, &simSide] {
        fromSim += simSide.readAll();
        Pump();
    });
}

// Passes the first half of the next whole answer on and holds its second half.
void THeldAnswerRelay::Pump()
{
    if (ticksLeft >= 0 || toWindow == nullptr)
        return;
    const qsizetype length = FrameLength(fromSim, tcp);
    if (length == 0 || fromSim.size() < length)
        return;
    Send(*toWindow, fromSim.left(length / 2));
    rest = fromSim.mid(length / 2, length - length / 2);
    fromSim.remove(0, length);
    ticksLeft = heldTicks;
    ++split;
}

void THeldAnswerRelay::OnTick()
{
    if (ticksLeft < 0 || --ticksLeft > 0)
        return;
    ticksLeft = -1;
    if (toWindow != nullptr)
        Send(*toWindow, rest);
    rest.clear();
    Pump();
}

// The length of the answer at the front of `bytes` once enough of it is there to tell; 0 before.
qsizetype THeldAnswerRelay::FrameLength(const QByteArray& bytes, bool tcp)
{
    if (tcp)
        return bytes.size() < kTcpHeader
            ? 0
            : kTcpHeader + (static_cast<uint8_t>(bytes[4]) << 8 | static_cast<uint8_t>(bytes[5]));
    if (bytes.size() < 3)
        return 0;
    const auto function = static_cast<uint8_t>(bytes[1]);
    if ((function & 0x80) != 0)
        return 5; // slave, function, exception code, CRC
    if (function <= 4)
        return 5 + static_cast<uint8_t>(bytes[2]); // slave, function, byte count, data, CRC
    return 8; // a write's echo: slave, function, address, quantity or value, CRC
}
