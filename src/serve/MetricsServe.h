#pragma once
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "FrameObserver.h"
#include "ServeSettings.h"

class TMetricsClients;
class TMetricsFeed;
class TMetricsHttp;
class TMetricsPoll;
class TMetricsRegistry;
class TServeServer;

// kmm serve's metrics around a running server: the feed of every bus frame, the clients' counts,
// the status poll of the listed units at the lowest priority, and the HTTP front. Scrapes run on
// the server's thread only to copy the registry; the copy is rendered on a thread of its own.
class TMetricsServe : public QObject {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static constexpr int kPollCheckMs = 100;

    TMetricsServe(TServeServer& server, const ServeSettings& settings, QObject* parent = nullptr);
    ~TMetricsServe() override;

    // Opens the metrics front when one is set and starts the poll; false with one line in `reason`.
    bool Start(QString& reason);
    // Takes the snapshot now; the callable renders it, on any thread.
    std::function<std::string()> PrepareRender();

private:
    class Observers : public IFrameObserver {
    public:
        IFrameObserver* first = nullptr;
        IFrameObserver* second = nullptr;
        void OnFrame(const FrameRecord& frame) override
        {
            first->OnFrame(frame);
            second->OnFrame(frame);
        }
    };
    void PollDue();

    TServeServer& server;
    ServeSettings settings;
    std::unique_ptr<TMetricsRegistry> registry;
    std::unique_ptr<TMetricsFeed> feed;
    std::unique_ptr<TMetricsClients> clients;
    std::unique_ptr<TMetricsPoll> poll;
    std::unique_ptr<TMetricsHttp> http;
    Observers observers;
    QTimer pollTimer;
    uint64_t pollConnection = 0;
    uint16_t pollTransaction = 0;
    uint64_t foreignShown = 0;
};
