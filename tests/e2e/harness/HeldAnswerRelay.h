#pragma once
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QSerialPort>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <memory>

// Stands between the window and the controller simulator and passes every answer on in two
// halves, the second held back until the window's tick timer has fired `heldTicks` times: an answer
// split by a gap that is long in the window's own ticks, however late a loaded machine fires them.
// Requests pass at once. Over TCP it listens on 127.0.0.1 (Port()); over RTU the window opens one
// end of a socat pseudo-terminal pair (MasterDevice()) and the relay joins the other end to the
// simulator's line.
class THeldAnswerRelay : public QObject {
public:
    THeldAnswerRelay(const QTimer& ticks, int heldTicks);
    ~THeldAnswerRelay() override;
    THeldAnswerRelay(const THeldAnswerRelay&) = delete;
    THeldAnswerRelay& operator=(const THeldAnswerRelay&) = delete;

    // Each connection to Port() gets one to the simulator's `simPort`. False with `error` set.
    bool StartTcp(uint16_t simPort, QString& error);
    // A pseudo-terminal pair in `folder` whose far end is joined to `simDevice`. False with `error` set.
    bool StartRtu(const QString& simDevice, const QString& folder, QString& error);

    uint16_t Port() const { return server.serverPort(); }
    QString MasterDevice() const { return masterDevice; }
    // Answers passed on in two halves so far.
    int Split() const { return split; }

private:
    void Join(QIODevice& windowSide, QIODevice& simSide);
    void Pump();
    void OnTick();
    static qsizetype FrameLength(const QByteArray& bytes, bool tcp);

    int heldTicks;
    bool tcp = true;
    QTcpServer server;
    uint16_t simPort = 0;
    std::unique_ptr<QTcpSocket> windowSocket;
    std::unique_ptr<QTcpSocket> simSocket;
    QProcess socat;
    QString masterDevice;
    QSerialPort windowLine;
    QSerialPort simLine;
    QIODevice* toWindow = nullptr;
    QByteArray fromSim; // answers not yet passed on
    QByteArray rest; // the held second half
    int ticksLeft = -1; // while a second half is held
    int split = 0;
};
