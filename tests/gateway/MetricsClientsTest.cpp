#include <gtest/gtest.h>

#include "MetricsClients.h"

namespace {

TEST(MetricsClients, CountsByRoleAndReasonAndShowsForeignWordsAsOther)
{
    TMetricsRegistry registry;
    TMetricsClients clients(registry);
    clients.OnConnected("operate");
    clients.OnConnected("read");
    clients.OnDisconnected("read");
    clients.OnRequest("operate");
    clients.OnRefused("role", "read");
    clients.OnRefused("not listed\"}\n", "CN=evil\n");
    const std::string text = RenderMetricsText(registry.Snapshot(), 0);
    const char* lines[] = {
        "kmm_clients_connections_total{role=\"operate\"} 1",
        "kmm_clients_connections_total{role=\"read\"} 1",
        "kmm_clients_connected{role=\"operate\"} 1",
        "kmm_clients_connected{role=\"read\"} 0",
        "kmm_clients_requests_total{role=\"operate\"} 1",
        "kmm_clients_refusals_total{reason=\"role\",role=\"read\"} 1",
        "kmm_clients_refusals_total{reason=\"other\",role=\"other\"} 1",
    };
    for (const char* line : lines)
        EXPECT_NE(text.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(TMetricsClients::Word(std::string(33, 'a')), "other");
    EXPECT_EQ(TMetricsClients::Word("queue_full"), "queue_full");
}

} // namespace
