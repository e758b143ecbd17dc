#pragma once
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <exception>
#include <functional>

// Calls `tick` every `intervalMs` (10, the window's tick, unless given) from a Qt::PreciseTimer,
// processing events in between, until `done` returns true (checked before the first tick and
// after each) or `timeoutMs` has passed. Whether `done` became true. An exception thrown by
// `tick` or `done` ends the run and is rethrown to the caller.
inline bool RunTicks(
    const std::function<void()>& tick, const std::function<bool()>& done, int timeoutMs, int intervalMs = 10)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    std::exception_ptr failure;
    // Qt does not let an exception pass through its event loop: keep it and rethrow below.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        try {
            tick();
            finished = done();
        } catch (...) {
            failure = std::current_exception();
        }
        if (finished || failure || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    timer.start();
    loop.exec();
    timer.stop();
    if (failure)
        std::rethrow_exception(failure);
    return finished;
}
