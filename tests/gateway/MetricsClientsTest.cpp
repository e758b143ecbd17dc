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

TEST(MetricsClients, RefusalReasonsBecomeFixedWords)
{
    const struct {
        const char* outcome;
        const char* word;
    } cases[] = {
        {"refused: address not listed", "not_listed"},
        {"refused: role read may not use function 6", "role"},
        {"refused: role operate may not use function 255", "role"},
        {"refused: command rows are for service", "command_rows"},
        {"refused: no such unit", "no_such_unit"},
        {"exception 06", "queue_full"},
        {"refused: something new", "other"},
        {"refused: ", "other"},
        {"timeout", "other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMetricsClients::ReasonWord(c.outcome), c.word) << c.outcome;
}

} // namespace
