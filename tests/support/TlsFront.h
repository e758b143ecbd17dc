#pragma once
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

// TLS code we did not write, for the client's tests: make-test-pki.sh's certificates in a
// temporary folder, and socat terminating TLS in front of a target on 127.0.0.1. The target
// defines KMM_MAKE_TEST_PKI as the script's path.
#ifndef KMM_MAKE_TEST_PKI
#error "KMM_MAKE_TEST_PKI must name tests/support/make-test-pki.sh"
#endif

class TTestPki {
public:
    // Makes the certificates; Ok() says whether it worked, Error() why not.
    TTestPki()
    {
        QProcess script;
        script.start(QStringLiteral("bash"), {QStringLiteral(KMM_MAKE_TEST_PKI), dir.path()});
        if (!script.waitForFinished(60000) || script.exitCode() != 0)
            error = QStringLiteral("make-test-pki.sh failed: ") + QString::fromLocal8Bit(script.readAllStandardError());
    }
    bool Ok() const { return error.isEmpty(); }
    QString Error() const { return error; }
    // A file of the folder: "ca.crt", "read.key", "server.pem", ...
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

private:
    QTemporaryDir dir;
    QString error;
};

// socat OPENSSL-LISTEN on a free loopback port, with the server certificate of `pki`, asking for a
// client certificate from its CA, and passing each connection on to `target` (a socat address).
class TTlsFront {
public:
    ~TTlsFront()
    {
        if (socat.state() != QProcess::NotRunning) {
            socat.terminate();
            if (!socat.waitForFinished(5000))
                socat.kill();
            socat.waitForFinished();
        }
    }

    // `extra` are more OPENSSL-LISTEN options, e.g. "openssl-max-proto-version=TLS1.2". False with `error`.
    bool Start(const TTestPki& pki, const QString& target, QString& error, const QString& extra = QString())
    {
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) {
                error = QStringLiteral("no free loopback port");
                return false;
            }
            port = probe.serverPort();
        }
        QString listen
            = QStringLiteral("OPENSSL-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork,cert=%2,key=%3,cafile=%4,verify=1")
                  .arg(port)
                  .arg(pki.Path(QStringLiteral("server.crt")), pki.Path(QStringLiteral("server.key")),
                      pki.Path(QStringLiteral("ca.crt")));
        if (!extra.isEmpty())
            listen += QLatin1Char(',') + extra;
        socat.setProgram(QStringLiteral("socat"));
        socat.setArguments({listen, target});
        socat.start();
        if (!socat.waitForStarted(5000)) {
            error = QStringLiteral("socat did not start: ") + socat.errorString();
            return false;
        }
        // Listening is told by the port being taken: a probing connection would cost socat a handshake.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            {
                QTcpServer taken;
                if (!taken.listen(QHostAddress::LocalHost, port))
                    return true;
            }
            if (clock.elapsed() > 5000 || socat.state() == QProcess::NotRunning) {
                error = QStringLiteral("socat did not listen: ") + QString::fromLocal8Bit(socat.readAllStandardError());
                return false;
            }
            QThread::msleep(20);
        }
    }
    uint16_t Port() const { return port; }
    // What socat said on stderr so far (its view of a refused handshake).
    QString Errors() { return QString::fromLocal8Bit(socat.readAllStandardError()); }

private:
    QProcess socat;
    uint16_t port = 0;
};
