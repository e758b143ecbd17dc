#include "MetricsServe.h"

#include <QHostAddress>

#include "Audit.h"
#include "Clock.h"
#include "Gateway.h"
#include "LineSettings.h"
#include "MetricsClients.h"
#include "MetricsFeed.h"
#include "MetricsHttp.h"
#include "MetricsPoll.h"
#include "MetricsRegistry.h"
#include "ServeServer.h"

namespace {

// The name the poll's own requests carry in the audit; they are not counted as a client's.
constexpr const char* kPollClient = "metrics poll";

} // namespace

TMetricsServe::TMetricsServe(TServeServer& serveServer, const ServeSettings& serveSettings, QObject* parent)
    : QObject(parent)
    , server(serveServer)
    , settings(serveSettings)
    , registry(std::make_unique<TMetricsRegistry>())
{
    TMetricsFeed::Line line;
    if (!settings.rtuTcp)
        line.baud = kLineSpeeds[settings.lineSpeed].baudRate;
    feed = std::make_unique<TMetricsFeed>(*registry, line);
    clients = std::make_unique<TMetricsClients>(*registry);
    poll = std::make_unique<TMetricsPoll>(settings.poll, settings.pollIntervalUs);
    observers.first = feed.get();
    observers.second = poll.get();
    server.SetFrameObserver(&observers);
    server.onClient = [this](ServeRole role, bool opened) {
        opened ? clients->OnConnected(RoleName(role)) : clients->OnDisconnected(RoleName(role));
    };
    server.Audit().onOutcome
        = [this](const std::string& client, const char* role, const std::string& outcome, bool refused) {
              if (client == kPollClient)
                  return;
              if (std::string_view(role) != "none")
                  clients->OnRequest(role);
              if (refused)
                  clients->OnRefused(TMetricsClients::ReasonWord(outcome), role);
          };
    pollTimer.setInterval(kPollCheckMs);
    connect(&pollTimer, &QTimer::timeout, this, [this] { PollDue(); });
}

TMetricsServe::~TMetricsServe()
{
    server.SetFrameObserver(nullptr);
    server.onClient = nullptr;
    server.Audit().onOutcome = nullptr;
}

bool TMetricsServe::Start(QString& reason)
{
    if (settings.metrics) {
        http = std::make_unique<TMetricsHttp>([this] { return PrepareRender(); });
        QHostAddress address;
        if (!address.setAddress(QString::fromStdString(settings.metrics->host))
            || !http->Listen(address, settings.metrics->port)) {
            reason = tr("Kann nicht auf %1:%2 hören: %3")
                         .arg(QString::fromStdString(settings.metrics->host))
                         .arg(settings.metrics->port)
                         .arg(address.isNull() ? tr("keine IP-Adresse") : http->ErrorString());
            return false;
        }
    }
    if (!settings.poll.empty()) {
        pollConnection = server.Gateway().Open(
            kPollClient, ClientGrant{ServeRole::Read, ServePriority::Low}, [](uint16_t, uint8_t, const ByteArray&) {});
        pollTimer.start();
        PollDue();
    }
    return true;
}

void TMetricsServe::PollDue()
{
    // No more than the poll's queue takes: the rest waits for the next check, still due.
    const size_t queued = server.Gateway().Queued(pollConnection);
    const size_t room = settings.queue > queued ? settings.queue - queued : 0;
    for (const TMetricsPoll::Read& read : poll->Due(SteadyClockMicros(), room)) {
        MbapRequest request;
        request.transaction = ++pollTransaction;
        request.unit = read.unit;
        request.pdu = {read.function, static_cast<uint8_t>(read.start >> 8), static_cast<uint8_t>(read.start),
            static_cast<uint8_t>(read.quantity >> 8), static_cast<uint8_t>(read.quantity)};
        server.Gateway().Submit(pollConnection, request);
    }
}

std::function<std::string()> TMetricsServe::PrepareRender()
{
    feed->SetQueueDepth(server.Gateway().Waiting());
    const uint64_t foreign = server.ForeignRequests();
    if (foreign > foreignShown)
        feed->OnForeignMaster(foreign - foreignShown);
    foreignShown = foreign;
    auto snapshot = std::make_shared<const MetricsSnapshot>(registry->Snapshot());
    const int64_t nowUs = SteadyClockMicros();
    return [snapshot, nowUs] { return RenderMetricsText(*snapshot, nowUs); };
}
