#include "MetricsClients.h"

TMetricsClients::TMetricsClients(TMetricsRegistry& metrics)
    : registry(metrics)
{
    using T = MetricType;
    connections
        = registry.AddFamily("kmm_clients_connections_total", "Client connections accepted.", T::Counter, {"role"});
    connected = registry.AddFamily("kmm_clients_connected", "Clients connected now.", T::Gauge, {"role"});
    requests
        = registry.AddFamily("kmm_clients_requests_total", "Requests received from clients.", T::Counter, {"role"});
    refusals = registry.AddFamily(
        "kmm_clients_refusals_total", "Connections and requests refused.", T::Counter, {"reason", "role"});
}

std::string TMetricsClients::ReasonWord(std::string_view outcome)
{
    // The gateway's refusal reasons by their first words.
    static const struct {
        std::string_view start;
        const char* word;
    } kReasons[] = {
        {"address not listed", "not_listed"}, {"too many connections", "too_many_connections"},
        {"malformed request", "malformed"}, {"empty request", "malformed"}, {"broadcast not allowed", "broadcast"},
        {"no such unit", "no_such_unit"}, {"role ", "role"}, {"command rows", "command_rows"},
        {"exception 06", "queue_full"}, // refused at once when the connection's queue is full
    };
    constexpr std::string_view kRefused = "refused: ";
    if (outcome.substr(0, kRefused.size()) == kRefused)
        outcome.remove_prefix(kRefused.size());
    for (const auto& reason : kReasons) {
        if (outcome.substr(0, reason.start.size()) == reason.start)
            return reason.word;
    }
    return "other";
}

std::string TMetricsClients::Word(std::string_view text)
{
    constexpr size_t kMaxWord = 32;
    if (text.empty() || text.size() > kMaxWord)
        return "other";
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return "other";
    }
    return std::string(text);
}

void TMetricsClients::OnConnected(std::string_view role)
{
    registry.Add(connections, {Word(role)});
    registry.Add(connected, {Word(role)}, 1);
}

void TMetricsClients::OnDisconnected(std::string_view role)
{
    registry.Add(connected, {Word(role)}, -1);
}

void TMetricsClients::OnRequest(std::string_view role)
{
    registry.Add(requests, {Word(role)});
}

void TMetricsClients::OnRefused(std::string_view reason, std::string_view role)
{
    registry.Add(refusals, {Word(reason), Word(role)});
}
