#include "MetricsRegistry.h"

#include <charconv>
#include <cmath>

namespace {

void AppendNumber(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "+Inf" : "-Inf";
        return;
    }
    char buffer[32];
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        const auto whole = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
        out.append(buffer, whole.ptr);
        return;
    }
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendLabels(std::string& out, const MetricFamily& family, const std::vector<std::string>& values,
    const char* extraName = nullptr, std::string_view extraValue = {})
{
    if (values.empty() && extraName == nullptr)
        return;
    out += '{';
    bool first = true;
    for (size_t i = 0; i < values.size() && i < family.labelNames.size(); ++i) {
        if (!first)
            out += ',';
        first = false;
        out += family.labelNames[i];
        out += "=\"";
        out += EscapeLabelValue(values[i]);
        out += '"';
    }
    if (extraName != nullptr) {
        if (!first)
            out += ',';
        out += extraName;
        out += "=\"";
        out += extraValue;
        out += '"';
    }
    out += '}';
}

const char* TypeName(MetricType type)
{
    switch (type) {
    case MetricType::Counter:
        return "counter";
    case MetricType::Histogram:
        return "histogram";
    case MetricType::Gauge:
        break;
    }
    return "gauge";
}

// HELP text escapes only backslash and line feed.
std::string EscapeHelp(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string EscapeLabelValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

int TMetricsRegistry::AddFamily(std::string name, std::string help, MetricType type,
    std::vector<std::string> labelNames, std::vector<double> bounds)
{
    std::lock_guard guard(lock);
    MetricFamily family;
    family.name = std::move(name);
    family.help = std::move(help);
    family.type = type;
    family.labelNames = std::move(labelNames);
    family.bounds = std::move(bounds);
    families.push_back(std::move(family));
    return static_cast<int>(families.size()) - 1;
}

MetricSeries* TMetricsRegistry::Find(int family, const std::vector<std::string>& labels, bool create)
{
    if (family < 0 || static_cast<size_t>(family) >= families.size())
        return nullptr;
    MetricFamily& f = families[static_cast<size_t>(family)];
    const auto found = f.series.find(labels);
    if (found != f.series.end())
        return &found->second;
    if (!create || labels.size() != f.labelNames.size())
        return nullptr;
    if (f.series.size() >= kMaxSeriesPerFamily) {
        ++f.refused;
        return nullptr;
    }
    MetricSeries& series = f.series[labels];
    if (f.type == MetricType::Histogram)
        series.buckets.assign(f.bounds.size() + 1, 0);
    return &series;
}

void TMetricsRegistry::Add(int family, const std::vector<std::string>& labels, double by)
{
    std::lock_guard guard(lock);
    if (MetricSeries* series = Find(family, labels, true))
        series->value += by;
}

void TMetricsRegistry::Set(int family, const std::vector<std::string>& labels, double value)
{
    std::lock_guard guard(lock);
    if (MetricSeries* series = Find(family, labels, true)) {
        series->value = value;
        series->sinceUs = -1;
    }
}

void TMetricsRegistry::SetAge(int family, const std::vector<std::string>& labels, int64_t sinceUs)
{
    std::lock_guard guard(lock);
    if (MetricSeries* series = Find(family, labels, true))
        series->sinceUs = sinceUs < 0 ? 0 : sinceUs;
}

void TMetricsRegistry::Observe(int family, const std::vector<std::string>& labels, double value)
{
    std::lock_guard guard(lock);
    MetricSeries* series = Find(family, labels, true);
    if (series == nullptr || series->buckets.empty())
        return;
    const std::vector<double>& bounds = families[static_cast<size_t>(family)].bounds;
    size_t bucket = 0;
    while (bucket < bounds.size() && value > bounds[bucket])
        ++bucket;
    ++series->buckets[bucket];
    series->sum += value;
    ++series->count;
}

void TMetricsRegistry::Remove(int family, const std::vector<std::string>& labels)
{
    std::lock_guard guard(lock);
    if (family >= 0 && static_cast<size_t>(family) < families.size())
        families[static_cast<size_t>(family)].series.erase(labels);
}

bool TMetricsRegistry::Value(int family, const std::vector<std::string>& labels, double& value) const
{
    std::lock_guard guard(lock);
    if (family < 0 || static_cast<size_t>(family) >= families.size())
        return false;
    const MetricFamily& f = families[static_cast<size_t>(family)];
    const auto found = f.series.find(labels);
    if (found == f.series.end())
        return false;
    value = f.type == MetricType::Histogram ? static_cast<double>(found->second.count) : found->second.value;
    return true;
}

MetricsSnapshot TMetricsRegistry::Snapshot() const
{
    std::lock_guard guard(lock);
    return families;
}

std::string RenderMetricsText(const MetricsSnapshot& snapshot, int64_t nowUs)
{
    std::string out;
    out.reserve(4096);
    for (const MetricFamily& family : snapshot) {
        out += "# HELP ";
        out += family.name;
        out += ' ';
        out += EscapeHelp(family.help);
        out += "\n# TYPE ";
        out += family.name;
        out += ' ';
        out += TypeName(family.type);
        out += '\n';
        for (const auto& [labels, series] : family.series) {
            if (family.type != MetricType::Histogram) {
                out += family.name;
                AppendLabels(out, family, labels);
                out += ' ';
                const double value = series.sinceUs >= 0
                    ? static_cast<double>(nowUs > series.sinceUs ? nowUs - series.sinceUs : 0) / 1e6
                    : series.value;
                AppendNumber(out, value);
                out += '\n';
                continue;
            }
            uint64_t cumulative = 0;
            for (size_t i = 0; i < series.buckets.size(); ++i) {
                cumulative += series.buckets[i];
                std::string bound;
                AppendNumber(bound, i < family.bounds.size() ? family.bounds[i] : INFINITY);
                out += family.name;
                out += "_bucket";
                AppendLabels(out, family, labels, "le", bound);
                out += ' ';
                AppendNumber(out, static_cast<double>(cumulative));
                out += '\n';
            }
            out += family.name;
            out += "_sum";
            AppendLabels(out, family, labels);
            out += ' ';
            AppendNumber(out, series.sum);
            out += '\n';
            out += family.name;
            out += "_count";
            AppendLabels(out, family, labels);
            out += ' ';
            AppendNumber(out, static_cast<double>(series.count));
            out += '\n';
        }
    }
    return out;
}
