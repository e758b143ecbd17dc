#pragma once
#include <string>
#include <string_view>

#include "MetricsRegistry.h"

// The gateway's clients as metrics: connections, requests and refusals by role and reason. Roles
// and reasons are the gateway's own words; anything else is shown as "other".
class TMetricsClients {
public:
    explicit TMetricsClients(TMetricsRegistry& registry);

    void OnConnected(std::string_view role);
    void OnDisconnected(std::string_view role);
    void OnRequest(std::string_view role);
    // A connection or request refused: reason such as "not_listed", "role", "queue_full".
    void OnRefused(std::string_view reason, std::string_view role);

    // The reason word of an audit outcome "refused: ..." ("role", "not_listed", ...), "other" for a
    // reason this table does not know.
    static std::string ReasonWord(std::string_view outcome);
    // A word that may stand as a label value: lower-case letters, digits and '_', 1 to 32 of them.
    static std::string Word(std::string_view text);

private:
    TMetricsRegistry& registry;
    int connections, connected, requests, refusals;
};
