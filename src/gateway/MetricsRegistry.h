#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class MetricType : uint8_t { Counter, Gauge, Histogram };

// One labelled time series of a family as a scrape sees it.
struct MetricSeries {
    double value = 0; // counter or gauge
    int64_t sinceUs = -1; // >= 0: an age gauge, rendered as the seconds from this moment to the scrape
    std::vector<uint64_t> buckets; // histogram: observations per bucket (not cumulative), last is +Inf
    double sum = 0;
    uint64_t count = 0;
};

struct MetricFamily {
    std::string name;
    std::string help;
    MetricType type = MetricType::Gauge;
    std::vector<std::string> labelNames;
    std::vector<double> bounds; // histogram: upper bounds of the buckets, ascending, without +Inf
    std::map<std::vector<std::string>, MetricSeries> series; // by label values in labelNames' order
    uint64_t refused = 0; // new series refused at the cap
};

using MetricsSnapshot = std::vector<MetricFamily>;

// The gateway's counters, gauges and histograms. The bus side updates it; a scrape copies it
// under the lock (a few microseconds) and renders the copy outside, so a slow client never holds
// up the bus. Each family caps its series, so hostile traffic cannot make it grow without end.
class TMetricsRegistry {
public:
    static constexpr size_t kMaxSeriesPerFamily = 4096;

    // Returns the family's handle. Names follow Prometheus' rules; the caller gives fixed ones.
    int AddFamily(std::string name, std::string help, MetricType type, std::vector<std::string> labelNames,
        std::vector<double> bounds = {});

    void Add(int family, const std::vector<std::string>& labels, double by = 1);
    void Set(int family, const std::vector<std::string>& labels, double value);
    // An age gauge: a scrape shows the seconds between sinceUs and its own moment.
    void SetAge(int family, const std::vector<std::string>& labels, int64_t sinceUs);
    void Observe(int family, const std::vector<std::string>& labels, double value);
    void Remove(int family, const std::vector<std::string>& labels);
    // Whether the series exists, and its value (counter, gauge, or a histogram's count).
    bool Value(int family, const std::vector<std::string>& labels, double& value) const;

    MetricsSnapshot Snapshot() const;

private:
    MetricSeries* Find(int family, const std::vector<std::string>& labels, bool create);

    mutable std::mutex lock;
    MetricsSnapshot families;
};

// The Prometheus text exposition format (version 0.0.4) of a snapshot; ages against nowUs.
std::string RenderMetricsText(const MetricsSnapshot& snapshot, int64_t nowUs);
// A label value in the format's quoting: backslash, double quote and line feed escaped.
std::string EscapeLabelValue(std::string_view value);
inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";
