#include <gtest/gtest.h>

#include "MetricsRegistry.h"

namespace {

TEST(MetricsRegistry, RendersCountersGaugesAndHistogramsInTheTextFormat)
{
    TMetricsRegistry registry;
    const int counter = registry.AddFamily("x_requests_total", "Requests.", MetricType::Counter, {"unit", "function"});
    const int gauge = registry.AddFamily("x_depth", "Depth.", MetricType::Gauge, {});
    const int histogram = registry.AddFamily("x_seconds", "Answer time.", MetricType::Histogram, {"unit"}, {0.01, 0.1});
    registry.Add(counter, {"3", "16"});
    registry.Add(counter, {"3", "16"}, 2);
    registry.Set(gauge, {}, 0.25);
    registry.Observe(histogram, {"3"}, 0.005);
    registry.Observe(histogram, {"3"}, 0.05);
    registry.Observe(histogram, {"3"}, 5);
    EXPECT_EQ(RenderMetricsText(registry.Snapshot(), 0),
        "# HELP x_requests_total Requests.\n"
        "# TYPE x_requests_total counter\n"
        "x_requests_total{unit=\"3\",function=\"16\"} 3\n"
        "# HELP x_depth Depth.\n"
        "# TYPE x_depth gauge\n"
        "x_depth 0.25\n"
        "# HELP x_seconds Answer time.\n"
        "# TYPE x_seconds histogram\n"
        "x_seconds_bucket{unit=\"3\",le=\"0.01\"} 1\n"
        "x_seconds_bucket{unit=\"3\",le=\"0.1\"} 2\n"
        "x_seconds_bucket{unit=\"3\",le=\"+Inf\"} 3\n"
        "x_seconds_sum{unit=\"3\"} 5.055\n"
        "x_seconds_count{unit=\"3\"} 3\n");
}

TEST(MetricsRegistry, AgeGaugeCountsFromItsMomentToTheScrape)
{
    TMetricsRegistry registry;
    const int age = registry.AddFamily("x_age_seconds", "Age.", MetricType::Gauge, {"value"});
    registry.SetAge(age, {"fault_state"}, 1'000'000);
    const MetricsSnapshot snapshot = registry.Snapshot();
    EXPECT_NE(
        RenderMetricsText(snapshot, 3'500'000).find("x_age_seconds{value=\"fault_state\"} 2.5\n"), std::string::npos);
    EXPECT_NE(
        RenderMetricsText(snapshot, 61'000'000).find("x_age_seconds{value=\"fault_state\"} 60\n"), std::string::npos);
}

TEST(MetricsRegistry, EscapesBackslashQuoteAndLineFeedInLabelValues)
{
    const struct {
        const char* raw;
        const char* quoted;
    } cases[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"a\nb", "a\\nb"},
        {"Übertemperatur", "Übertemperatur"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeLabelValue(c.raw), c.quoted) << c.raw;
}

TEST(MetricsRegistry, RemovedSeriesIsAbsentAndAFamilyStopsGrowingAtItsCap)
{
    TMetricsRegistry registry;
    const int gauge = registry.AddFamily("x_value", "Value.", MetricType::Gauge, {"unit"});
    registry.Set(gauge, {"1"}, 7);
    registry.Remove(gauge, {"1"});
    double value = 0;
    EXPECT_FALSE(registry.Value(gauge, {"1"}, value));
    for (size_t i = 0; i < TMetricsRegistry::kMaxSeriesPerFamily + 10; ++i)
        registry.Set(gauge, {std::to_string(i)}, 1);
    const MetricsSnapshot snapshot = registry.Snapshot();
    EXPECT_EQ(snapshot[0].series.size(), TMetricsRegistry::kMaxSeriesPerFamily);
    EXPECT_EQ(snapshot[0].refused, 10u);
    EXPECT_TRUE(registry.Value(gauge, {"0"}, value));
}

} // namespace
