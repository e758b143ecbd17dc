#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <cstdint>

#include "KmmProcess.h"
#include "SimHarness.h"

// `kmm serve` as a child process over the simulator's RTU line, listening on a free loopback port;
// stopped by SIGTERM when it goes.
class TServeProcess {
public:
    ~TServeProcess() { Stop(); }

    // Starts it on `sim`'s line with `options` and waits up to 10 s for its ready line.
    bool Start(const TSimHarness& sim, const QStringList& options, QString& error)
    {
        return Start(sim.KmmLink(), options, error);
    }
    // The same on the bus that the options `link` name (--port PATH --baud B, --rtu-tcp HOST:PORT).
    bool Start(const QStringList& link, const QStringList& options, QString& error)
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            error = QStringLiteral("no free port");
            return false;
        }
        port = probe.serverPort();
        probe.close();
        const QStringList wait
            = options.contains("--max-wait-ms") ? QStringList{} : QStringList{"--max-wait-ms", "100"};
        StartKmm(process, QStringList{"serve"} + link + QStringList{"--listen", Endpoint()} + wait + options);
        QElapsedTimer waited;
        waited.start();
        while (!err.contains("Gateway bereit") && waited.elapsed() < 10000) {
            if (process.state() == QProcess::NotRunning) {
                err += QString::fromUtf8(process.readAllStandardError());
                error = QStringLiteral("kmm serve ended: ") + err;
                return false;
            }
            process.waitForReadyRead(100);
            err += QString::fromUtf8(process.readAllStandardError());
        }
        if (!err.contains("Gateway bereit"))
            error = QStringLiteral("kmm serve not ready: ") + err;
        return err.contains("Gateway bereit");
    }
    // Ends it (SIGTERM) and gives its exit code; what it wrote to stderr stays in Err().
    int Stop()
    {
        if (process.state() == QProcess::NotRunning)
            return process.exitCode();
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        err += QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }
    QString Err()
    {
        err += QString::fromUtf8(process.readAllStandardError());
        return err;
    }
    // Waits up to `timeoutMs` for `text` on its stderr.
    bool WaitForErr(const QString& text, int timeoutMs = 15000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!Err().contains(text) && waited.elapsed() < timeoutMs)
            process.waitForReadyRead(50);
        return err.contains(text);
    }
    uint16_t Port() const { return port; }
    QString Endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    QStringList KmmTcp() const { return {QStringLiteral("--tcp"), Endpoint()}; }

private:
    QProcess process;
    QString err;
    uint16_t port = 0;
};

// A Modbus TCP client of bare messages, for what kmm never sends.
class TMbapClient {
public:
    // From `from` (another loopback address, to be a client the configuration lists), or any.
    bool Connect(uint16_t port, const QString& from = QString())
    {
        if (!from.isEmpty() && !socket.bind(QHostAddress(from)))
            return false;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }
    void Send(uint16_t transaction, uint8_t unit, const QByteArray& pdu)
    {
        QByteArray message;
        const int length = static_cast<int>(pdu.size()) + 1;
        message.append(static_cast<char>(transaction >> 8)).append(static_cast<char>(transaction & 0xFF));
        message.append('\0').append('\0');
        message.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
        message.append(static_cast<char>(unit)).append(pdu);
        socket.write(message);
        socket.flush();
    }
    // The next answer's transaction id and PDU; false when none is whole within `timeoutMs`.
    bool Receive(uint16_t& transaction, QByteArray& pdu, int timeoutMs = 10000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            input += socket.readAll();
            if (input.size() >= 6) {
                const int length = (static_cast<uint8_t>(input[4]) << 8) | static_cast<uint8_t>(input[5]);
                if (input.size() >= 6 + length) {
                    transaction
                        = static_cast<uint16_t>((static_cast<uint8_t>(input[0]) << 8) | static_cast<uint8_t>(input[1]));
                    pdu = input.mid(7, length - 1);
                    input.remove(0, 6 + length);
                    return true;
                }
            }
            if (socket.state() != QAbstractSocket::ConnectedState)
                return false;
            socket.waitForReadyRead(50);
        }
        return false;
    }
    // Whether the gateway closed the connection within `timeoutMs`.
    bool Closed(int timeoutMs = 5000)
    {
        QElapsedTimer waited;
        waited.start();
        while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < timeoutMs)
            socket.waitForReadyRead(50);
        return socket.state() != QAbstractSocket::ConnectedState;
    }
    QTcpSocket socket;

private:
    QByteArray input;
};
