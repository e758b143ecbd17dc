#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QTcpServer;
class QTcpSocket;

// The HTTP front of the gateway's metrics: answers GET /metrics with the text the render callable
// gives, anything else with 404 or 405, and closes each connection after one answer. A request is
// read up to a bound and within a time limit, so a slow or endless client holds nothing for long.
// `prepare` runs on the event loop's thread (it takes the snapshot); the callable it returns renders
// on a thread of its own, so that the loop, and the bus on it, go on meanwhile.
class TMetricsHttp : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRequestBytes = 8192;
    static constexpr int kMaxConnections = 16;
    static constexpr int kRequestTimeoutMs = 10000;

    using Render = std::function<std::string()>;
    explicit TMetricsHttp(std::function<Render()> prepare, QObject* parent = nullptr);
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

    std::function<Render()> prepare;
    struct Renderer {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Renderer> renderers; // joined by the destructor, so none outlives this object
    QTcpServer* server;
    QHash<QTcpSocket*, QByteArray> requests;
    QHash<quint64, QPointer<QTcpSocket>> rendering; // scrapes whose text a renderer is making
    quint64 lastScrape = 0;
    QString error;
    quint64 scrapes = 0;
};
