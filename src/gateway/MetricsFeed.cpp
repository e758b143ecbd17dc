#include "MetricsFeed.h"

#include "Catalog.h"
#include "ModbusPdu.h"
#include "RangeDecoder.h"
#include "Register.h"

namespace {

// The status values shown as gauges, by catalog key.
struct ValueMetric {
    const char* key;
    const char* name;
    const char* help;
    double scale = 1; // from the register's unit to the metric's base unit
};
constexpr double kMilli = 0.001;
constexpr ValueMetric kValueMetrics[] = {
    {"fault_state", "kmm_controller_fault_state", "Fault state code of the controller (0: no fault)."},
    {"plug_state", "kmm_controller_plug_state", "Plug state code of the controller."},
    {"charge_state", "kmm_controller_charge_state", "Charge state code of the controller."},
    {"charge_current", "kmm_controller_charge_current_amperes", "Valid charge current in A.", kMilli},
    {"modbus_current", "kmm_controller_modbus_current_amperes", "Charging current set over Modbus in A.", kMilli},
    {"temperature", "kmm_controller_temperature_celsius", "Temperature of the controller in degrees Celsius."},
    {"temperature_current_limit", "kmm_controller_temperature_current_limit_amperes",
        "Current limit because of the temperature in A."},
};

const char* OutcomeReason(FrameOutcome outcome)
{
    switch (outcome) {
    case FrameOutcome::WrongSlave:
        return "wrong_unit";
    case FrameOutcome::WrongFunction:
        return "wrong_function";
    case FrameOutcome::WrongLength:
        return "wrong_length";
    case FrameOutcome::Cut:
        return "cut";
    case FrameOutcome::Rejected:
        return "rejected";
    default:
        return "other";
    }
}

std::vector<double> AnswerBounds()
{
    return {0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2};
}

int RowOfKey(const char* key)
{
    const CatalogEntry* entry = CatalogKey(key);
    return entry != nullptr ? entry->row : -1;
}

} // namespace

TMetricsFeed::TMetricsFeed(TMetricsRegistry& metrics, Line lineSettings)
    : registry(metrics)
    , line(lineSettings)
{
    using T = MetricType;
    requests
        = registry.AddFamily("kmm_bus_requests_total", "Requests sent on the bus.", T::Counter, {"unit", "function"});
    answers = registry.AddFamily("kmm_bus_answers_total", "Valid answers received.", T::Counter, {"unit", "function"});
    timeouts = registry.AddFamily("kmm_bus_timeouts_total", "Requests no answer came for.", T::Counter, {"unit"});
    crcErrors = registry.AddFamily("kmm_bus_crc_errors_total", "Answers with a wrong checksum.", T::Counter, {"unit"});
    exceptions = registry.AddFamily(
        "kmm_bus_exceptions_total", "Exception answers.", T::Counter, {"unit", "function", "code"});
    badAnswers = registry.AddFamily(
        "kmm_bus_invalid_answers_total", "Answers that did not fit their request.", T::Counter, {"unit", "reason"});
    noise = registry.AddFamily(
        "kmm_bus_dropped_frames_total", "Bytes that answered no request (late answers, noise).", T::Counter, {});
    bytes = registry.AddFamily("kmm_bus_bytes_total", "Bytes on the bus.", T::Counter, {"direction"});
    wireSeconds = registry.AddFamily(
        "kmm_bus_wire_seconds_total", "Time the bus carried this gateway's frames.", T::Counter, {});
    utilisation = registry.AddFamily(
        "kmm_bus_utilisation_ratio", "Share of the last 10 s the bus carried frames.", T::Gauge, {});
    queueDepth = registry.AddFamily("kmm_bus_queue_depth", "Requests waiting for the bus.", T::Gauge, {});
    foreign = registry.AddFamily(
        "kmm_bus_foreign_master_events_total", "Requests on the bus another master sent.", T::Counter, {});
    answerSeconds = registry.AddFamily("kmm_bus_answer_seconds", "Time from the end of a request to its answer.",
        T::Histogram, {"unit"}, AnswerBounds());
    for (const ValueMetric& metric : kValueMetrics) {
        const int row = RowOfKey(metric.key);
        if (row >= 0)
            valueFamilies.push_back(
                {row, registry.AddFamily(metric.name, metric.help, T::Gauge, {"unit"}), metric.scale});
    }
    valueAge = registry.AddFamily("kmm_controller_value_age_seconds", "Seconds since an answer last brought the value.",
        T::Gauge, {"unit", "value"});
    info = registry.AddFamily("kmm_controller_info", "Identity of the controller.", T::Gauge,
        {"unit", "product", "software_version", "serial_number"});
    registry.Set(queueDepth, {}, 0);
    registry.Add(foreign, {}, 0);
    registry.Add(noise, {}, 0);
    registry.Add(bytes, {"sent"}, 0);
    registry.Add(bytes, {"received"}, 0);
    if (line.baud > 0) {
        registry.Add(wireSeconds, {}, 0);
        registry.Set(utilisation, {}, 0);
    }
}

void TMetricsFeed::SetQueueDepth(size_t depth)
{
    registry.Set(queueDepth, {}, static_cast<double>(depth));
}

void TMetricsFeed::OnForeignMaster(uint64_t requests)
{
    registry.Add(foreign, {}, static_cast<double>(requests));
}

int64_t TMetricsFeed::LastStatusUs(uint8_t unit) const
{
    const auto found = units.find(unit);
    return found != units.end() ? found->second.statusUs : -1;
}

void TMetricsFeed::CountWire(size_t count, int64_t timeUs)
{
    if (line.baud == 0)
        return;
    const double seconds = static_cast<double>(count) * line.bitsPerCharacter / line.baud;
    registry.Add(wireSeconds, {}, seconds);
    if (windowStartUs < 0)
        windowStartUs = timeUs;
    if (timeUs - windowStartUs >= kUtilisationWindowUs) {
        const double elapsed = static_cast<double>(timeUs - windowStartUs) / 1e6;
        registry.Set(utilisation, {}, std::min(1.0, windowBusySeconds / elapsed));
        windowStartUs = timeUs;
        windowBusySeconds = 0;
    }
    windowBusySeconds += seconds;
}

void TMetricsFeed::OnFrame(const FrameRecord& frame)
{
    // Over TCP the MBAP header comes first; the unit, function and the rest follow as in RTU.
    const size_t at = frame.overTcp ? kMbapHeaderSize : 0;
    const size_t tail = frame.overTcp ? 0 : kCrcSize;
    const uint8_t* wire = frame.bytes.data();
    const size_t size = frame.bytes.size();
    const std::string unit = std::to_string(frame.slave);
    const std::string function = std::to_string(frame.function);

    if (frame.direction == FrameDirection::Request) {
        registry.Add(requests, {unit, function});
        // From a unit's first request on its fault counters exist, so that shares of them add up.
        registry.Add(timeouts, {unit}, 0);
        registry.Add(crcErrors, {unit}, 0);
        registry.Add(bytes, {"sent"}, static_cast<double>(size));
        CountWire(size, frame.timeUs);
        Pending request;
        request.function = frame.function;
        request.start = frame.start;
        request.quantity = frame.quantity;
        request.sentUs = frame.timeUs;
        if (frame.function == kWriteSingleRegister && size >= at + kSingleValueAt + 2 + tail) {
            request.quantity = 1;
            request.writeData.assign(wire + at + kSingleValueAt, wire + at + kSingleValueAt + 2);
        } else if (frame.function == kWriteMultipleRegisters && size > at + kWriteByteCountAt) {
            const size_t count = wire[at + kWriteByteCountAt];
            if (count == size_t{2} * frame.quantity && size >= at + kWriteDataAt + count + tail)
                request.writeData.assign(wire + at + kWriteDataAt, wire + at + kWriteDataAt + count);
        }
        pending[frame.slave] = std::move(request);
        return;
    }

    if (frame.outcome == FrameOutcome::Dropped) {
        registry.Add(noise, {}, 1);
        registry.Add(bytes, {"received"}, static_cast<double>(size));
        CountWire(size, frame.timeUs);
        return;
    }
    registry.Add(bytes, {"received"}, static_cast<double>(size));
    CountWire(size, frame.timeUs);
    const auto asked = pending.find(frame.slave);
    const bool paired = asked != pending.end() && asked->second.function == frame.function;
    switch (frame.outcome) {
    case FrameOutcome::TimedOut:
        registry.Add(timeouts, {unit});
        break;
    case FrameOutcome::CrcError:
        registry.Add(crcErrors, {unit});
        break;
    case FrameOutcome::Exception:
        registry.Add(exceptions, {unit, function, std::to_string(frame.exceptionCode)});
        if (paired)
            registry.Observe(answerSeconds, {unit}, static_cast<double>(frame.timeUs - asked->second.sentUs) / 1e6);
        break;
    case FrameOutcome::Ok:
        registry.Add(answers, {unit, function});
        if (!paired)
            break;
        registry.Observe(answerSeconds, {unit}, static_cast<double>(frame.timeUs - asked->second.sentUs) / 1e6);
        if (frame.function == kReadHoldingRegisters && size > at + kByteCountAt) {
            const size_t count = wire[at + kByteCountAt];
            if (count == size_t{2} * frame.quantity && size >= at + kReadDataAt + count + tail)
                TakeRows(frame.slave, frame.start, frame.quantity, wire + at + kReadDataAt, count, frame.timeUs);
        } else if (!asked->second.writeData.empty()) {
            const Pending& write = asked->second;
            TakeRows(
                frame.slave, write.start, write.quantity, write.writeData.data(), write.writeData.size(), frame.timeUs);
        }
        break;
    default:
        registry.Add(badAnswers, {unit, OutcomeReason(frame.outcome)});
        break;
    }
    if (asked != pending.end())
        pending.erase(asked);
}

void TMetricsFeed::TakeRows(
    uint8_t unit, uint16_t start, uint16_t quantity, const uint8_t* data, size_t size, int64_t timeUs)
{
    Unit& state = units[unit];
    const std::string unitText = std::to_string(unit);
    bool identity = false;
    const std::vector<DecodedRow> rows = DecodeRange(start, quantity, {data, size}, state.basic);
    for (const DecodedRow& row : rows) {
        if (row.cover != DecodedRow::Cover::Whole || !row.hasValue || row.entry == nullptr)
            continue;
        const int index = row.entry->row;
        if (index == kProductTypeRow) {
            state.basic = row.value == kBasicProduct;
            state.product = row.text;
            identity = true;
        } else if (index == kVersionRow) {
            state.version = row.text;
            identity = true;
        } else if (index == kSerialNumberRow) {
            state.serial = row.text;
            identity = true;
        }
        for (const ValueFamily& shown : valueFamilies) {
            if (shown.row != index)
                continue;
            registry.Set(shown.family, {unitText}, static_cast<double>(row.value) * shown.scale);
            registry.SetAge(valueAge, {unitText, row.entry->key}, timeUs);
            if (index == valueFamilies.front().row)
                state.statusUs = timeUs;
        }
    }
    if (identity)
        ShowIdentity(unit, state);
}

void TMetricsFeed::ShowIdentity(uint8_t unit, Unit& state)
{
    // One info series per unit: the one of the identity known before goes.
    if (!state.infoLabels.empty())
        registry.Remove(info, state.infoLabels);
    state.infoLabels = {std::to_string(unit), state.product, state.version, state.serial};
    registry.Set(info, state.infoLabels, 1);
}
