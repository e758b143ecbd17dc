#include "MetricsHttp.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "MetricsRegistry.h"

TMetricsHttp::TMetricsHttp(std::function<Render()> prepareRender, QObject* parent)
    : QObject(parent)
    , prepare(std::move(prepareRender))
    , server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &TMetricsHttp::Accept);
}

TMetricsHttp::~TMetricsHttp()
{
    for (Renderer& renderer : renderers)
        renderer.thread.join();
}

bool TMetricsHttp::Listen(const QHostAddress& address, quint16 port)
{
    if (server->listen(address, port))
        return true;
    error = server->errorString();
    return false;
}

quint16 TMetricsHttp::Port() const
{
    return server->serverPort();
}

void TMetricsHttp::Accept()
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        if (requests.size() >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        requests.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            requests.remove(socket);
            socket->deleteLater();
        });
        // A client that never finishes its request is let go.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void TMetricsHttp::Read(QTcpSocket* socket)
{
    auto found = requests.find(socket);
    if (found == requests.end())
        return;
    QByteArray& request = found.value();
    request += socket->read(kMaxRequestBytes + 1 - request.size());
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (request.size() > kMaxRequestBytes)
            Answer(socket, "431 Request Header Fields Too Large", "text/plain", "request too large\n");
        return;
    }
    const QList<QByteArray> parts = request.left(request.indexOf("\r\n")).split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.")) {
        Answer(socket, "400 Bad Request", "text/plain", "bad request\n");
        return;
    }
    const QByteArray& method = parts[0];
    QByteArray path = parts[1];
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    if (path != "/metrics") {
        Answer(socket, "404 Not Found", "text/plain", "not found; the metrics are at /metrics\n");
        return;
    }
    if (method != "GET" && method != "HEAD") {
        Answer(socket, "405 Method Not Allowed", "text/plain", "method not allowed\n", true, "Allow: GET, HEAD\r\n");
        return;
    }
    ++scrapes;
    // The connection stays among the requests (counted against the limit) until it is answered.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const bool withBody = method == "GET";
    const quint64 id = ++lastScrape;
    rendering.insert(id, QPointer<QTcpSocket>(socket));
    // Finished renderers are joined here, so that the list stays as short as the scrapes under way.
    std::erase_if(renderers, [](Renderer& renderer) {
        if (!renderer.done->load())
            return false;
        renderer.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, render = prepare(), id, withBody, done] {
        const std::string text = render();
        QMetaObject::invokeMethod(
            this,
            [this, id, withBody, body = QByteArray(text.data(), static_cast<qsizetype>(text.size()))] {
                const QPointer<QTcpSocket> socket = rendering.take(id);
                if (!socket.isNull())
                    Answer(socket.data(), "200 OK", kMetricsContentType, body, withBody);
            },
            Qt::QueuedConnection);
        done->store(true);
    });
    renderers.push_back({std::move(thread), std::move(done)});
}

void TMetricsHttp::Answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& type, const QByteArray& body,
    bool withBody, const QByteArray& extraHeaders)
{
    requests.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    socket->write(head);
    if (withBody)
        socket->write(body);
    socket->disconnectFromHost();
}
