#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The HTTP front of the gateway's metrics: answers GET /metrics with the text the render callable
// gives, anything else with 404 or 405, and closes each connection after one answer. A request is
// read up to a bound and within a time limit, so a slow or endless client holds nothing for long.
class TMetricsHttp : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRequestBytes = 8192;
    static constexpr int kMaxConnections = 16;
    static constexpr int kRequestTimeoutMs = 10000;

    explicit TMetricsHttp(std::function<std::string()> render, QObject* parent = nullptr);
    ~TMetricsHttp() override;

    // False with errorString() set when the address cannot be bound.
    bool Listen(const QHostAddress& address, quint16 port);
    quint16 Port() const;
    QString ErrorString() const { return error; }
    quint64 Scrapes() const { return scrapes; }

private:
    void Accept();
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& type, const QByteArray& body,
        bool withBody = true, const QByteArray& extraHeaders = {});

    std::function<std::string()> render;
    QTcpServer* server;
    QHash<QTcpSocket*, QByteArray> requests;
    QString error;
    quint64 scrapes = 0;
};
