#pragma once
// What the window benches and the README's pictures share: the window offscreen with its tick
// recorder, a reference timer, the controller simulator as a child process, and event-loop waits.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "TcpClient.h"
#include "Unit1.h"

#ifndef KMM_CONTROLLER_SIM
#define KMM_CONTROLLER_SIM "controller-sim"
#endif

namespace windowbench {

using Clock = std::chrono::steady_clock;

// Time stamps of Timer1's timeout signal, taken as the signal is emitted (before the
// window's slot does the tick's work), and the end of each tick's work. onTick runs right
// after the work and may look at the window in that moment.
class TTickRecorder {
public:
    TTickRecorder(QTimer* timer, TForm1& form)
    {
        stamps.reserve(1 << 20);
        workEnds.reserve(1 << 20);
        // The window connected its slot first; put the stamp in front of it.
        QObject::disconnect(timer, &QTimer::timeout, &form, &TForm1::Timer1Timer);
        QObject::connect(timer, &QTimer::timeout, [this] { stamps.push_back(Clock::now()); });
        QObject::connect(timer, &QTimer::timeout, &form, &TForm1::Timer1Timer);
        QObject::connect(timer, &QTimer::timeout, [this] {
            workEnds.push_back(Clock::now());
            if (onTick)
                onTick();
        });
    }
    size_t Count() const { return stamps.size(); }

    std::vector<Clock::time_point> stamps;
    std::vector<Clock::time_point> workEnds;
    std::function<void()> onTick;
};

// A bare 10 ms precise QTimer on a thread of its own: what the machine gives any timer at
// the same moment, to tell the window's own delays from the machine's load.
class TReferenceTimer : public QThread {
public:
    ~TReferenceTimer() override { Stop(); }
    void Stop()
    {
        if (isRunning()) {
            quit();
            wait();
        }
    }
    std::vector<Clock::time_point> stamps;

protected:
    void run() override
    {
        stamps.reserve(1 << 20);
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { stamps.push_back(Clock::now()); });
        timer.start();
        exec();
    }
};

// Runs the event loop until `done` holds at the end of a tick, or for timeoutMs.
inline bool RunUntil(TTickRecorder& ticks, const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    ticks.onTick = [&] {
        if (done())
            loop.quit();
    };
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    ticks.onTick = nullptr;
    return done();
}

inline void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The controller simulator as a child process; Where() is "127.0.0.1:port" or the device.
class TSimulator {
public:
    ~TSimulator()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(1000);
        }
    }
    bool Start(const QStringList& args)
    {
        QString program = qEnvironmentVariable("KMM_CONTROLLER_SIM", QStringLiteral(KMM_CONTROLLER_SIM));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
        if (!process.waitForStarted(5000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return false;
        }
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("listening on "))) {
                    where = line.mid(13);
                    return true;
                }
            }
            process.waitForReadyRead(100);
        }
        std::fprintf(stderr, "simulator did not report its port\n");
        return false;
    }
    uint16_t Port() const { return static_cast<uint16_t>(where.section(QLatin1Char(':'), -1).toUInt()); }

private:
    QProcess process;
    QString where;
};

// The window, shown offscreen as the user would see it, with helpers for its controls.
class TBench {
public:
    // withReference starts the bare reference timer next to the window (not for CPU figures).
    explicit TBench(ITcpClient* client = nullptr, bool withReference = false)
        : form(nullptr, client)
    {
        form.show();
        ticks = std::make_unique<TTickRecorder>(form.findChild<QTimer*>(QStringLiteral("Timer1")), form);
        if (withReference)
            reference.start();
    }

    template <typename T> T* W(const char* name)
    {
        T* widget = form.findChild<T*>(QString::fromLatin1(name));
        if (!widget) {
            std::fprintf(stderr, "no control %s\n", name);
            std::exit(2);
        }
        return widget;
    }
    QString Status() { return W<QStatusBar>("StatusBar1")->currentMessage(); }
    void Click(const char* name) { W<QPushButton>(name)->click(); }

    bool ConnectTcp(uint16_t port)
    {
        W<QTabWidget>("PageControl2")->setCurrentWidget(W<QWidget>("TabSheet4"));
        W<QLineEdit>("Edit7")->setText(QStringLiteral("127.0.0.1"));
        W<QLineEdit>("Edit15")->setText(QString::number(port));
        Click("SpeedButton12");
        return W<QLabel>("Label83")->text() == QStringLiteral("Vebunden!");
    }

    // Picks the controller as if the scan had listed it and waits for the first identity read.
    bool ConnectDevice(int address)
    {
        QListWidget* devices = W<QListWidget>("ListBox1");
        devices->clear();
        devices->addItem(QString::number(address));
        devices->setCurrentRow(0);
        Click("ButtonUseDevice");
        return RunUntil(
            *ticks, [this] { return Status() == QStringLiteral("Verbunden mit Firmware."); }, 5000);
    }

    TForm1 form;
    std::unique_ptr<TTickRecorder> ticks;
    TReferenceTimer reference;
};

} // namespace windowbench

// The README's pictures, each of the window against the simulator: no measurement.
int ModeMonitorShot(const QString& path);
int ModeWindowShot(const QString& path);
int ModeTrendShot(const QString& path);
int ModeEnglishShot(const QString& path);
