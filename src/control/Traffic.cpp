#include "Traffic.h"

#include <algorithm>
#include <cstdio>

#include "Clock.h"
#include "Csv.h"
#include "ModbusPdu.h"
#include "Text.h"

using enum JobCode;

namespace {

struct JobText {
    JobCode job;
    const char* text;
};

constexpr JobText kJobTexts[] = {
    {ReadIdentity, KMM_TEXT("TTraffic", "Identität lesen")},
    {AwaitBootloader, KMM_TEXT("TTraffic", "Identität lesen")},
    {ProbeMode, KMM_TEXT("TTraffic", "Identität lesen")},
    {ReadStatus, KMM_TEXT("TTraffic", "Statusblock lesen")},
    {CheckBlockNumber, KMM_TEXT("TTraffic", "Statusblock lesen")},
    {ReadExtended, KMM_TEXT("TTraffic", "Erweiterten Statusblock lesen")},
    {WriteSettings, KMM_TEXT("TTraffic", "Einstellungen schreiben")},
    {WriteExtendedSettings, KMM_TEXT("TTraffic", "Erweiterte Einstellungen schreiben")},
    {SaveRs485, KMM_TEXT("TTraffic", "RS485-Einstellungen speichern")},
    {ResetFault, KMM_TEXT("TTraffic", "Fehler zurücksetzen")},
    {StartBootloader, KMM_TEXT("TTraffic", "Bootloader starten")},
    {BeginUpdate, KMM_TEXT("TTraffic", "Firmware-Update beginnen")},
    {SendBlock, KMM_TEXT("TTraffic", "Firmware-Block")},
    {StartFirmware, KMM_TEXT("TTraffic", "Firmware starten")},
};

struct ColumnFormat {
    const char* title;
    int width; // in the text export
};

constexpr ColumnFormat kColumns[] = {
    {KMM_TEXT("TTraffic", "Zeit [s]"), 12},
    {KMM_TEXT("TTraffic", "Uhrzeit"), 12},
    {KMM_TEXT("TTraffic", "Richtung"), 8},
    {KMM_TEXT("TTraffic", "Slave"), 5},
    {KMM_TEXT("TTraffic", "Funktion"), 14},
    {KMM_TEXT("TTraffic", "Start"), 5},
    {KMM_TEXT("TTraffic", "Anzahl"), 6},
    {KMM_TEXT("TTraffic", "Bedeutung"), 34},
    {KMM_TEXT("TTraffic", "Ergebnis"), 34},
    {KMM_TEXT("TTraffic", "Antwortzeit [ms]"), 16},
    {KMM_TEXT("TTraffic", "Verbindung"), 16},
    {KMM_TEXT("TTraffic", "Bytes (hex)"), 0},
};

std::string Printf(const char* format, double value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Width in characters of UTF-8 text.
size_t Characters(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A reused slot keeps no more room than its frame needs: otherwise every slot grows to the longest
// frame it ever held, and a full ring creeps towards that length times the ring's size.
template <typename Container, typename Source> void AssignFitted(Container& to, const Source& from)
{
    constexpr size_t kSlack = 32;
    if (to.capacity() > 2 * from.size() + kSlack)
        Container(from.begin(), from.end()).swap(to);
    else
        to.assign(from.begin(), from.end());
}

// A text of the tables above or of this file: in the chosen language where shown, German in a file.
std::string In(TrafficTexts use, const char* german)
{
    return use == TrafficTexts::Shown ? TrText("TTraffic", german) : std::string(german);
}

} // namespace

uint64_t TrafficCounters::OtherErrors() const
{
    uint64_t n = 0;
    for (FrameOutcome o : {FrameOutcome::WrongSlave, FrameOutcome::WrongFunction, FrameOutcome::WrongLength,
             FrameOutcome::Cut, FrameOutcome::Rejected, FrameOutcome::Dropped})
        n += Count(o);
    return n;
}

double TrafficCounters::MeanResponseUs() const
{
    return timedAnswers == 0 ? 0.0 : static_cast<double>(sumResponseUs) / static_cast<double>(timedAnswers);
}

TTraffic::TTraffic(size_t ringCapacity, WallClock clock)
    : capacity(std::max<size_t>(ringCapacity, 1))
    , wallClock(clock ? std::move(clock) : WallClock(WallClockMicros))
{ }

void TTraffic::OnFrame(const FrameRecord& frame)
{
    if (!started) {
        started = true;
        startUs = frame.timeUs;
        startWallUs = wallClock();
    }
    TrafficEntry* entry = nullptr;
    if (ring.size() < capacity) {
        entry = &ring.emplace_back();
    } else {
        entry = &ring[end % capacity];
        ++first;
    }
    entry->sequence = end++;
    entry->timeUs = frame.timeUs;
    entry->direction = frame.direction;
    entry->outcome = frame.outcome;
    entry->exceptionCode = frame.exceptionCode;
    entry->link = LinkIndex(frame.link);
    entry->slave = frame.slave;
    entry->function = frame.function;
    entry->start = frame.start;
    entry->quantity = frame.quantity;
    AssignFitted(entry->bytes, frame.bytes);
    AssignFitted(entry->meaning, frame.meaning);
    entry->overTcp = frame.overTcp;
    entry->responseUs = -1;

    ++counters.outcomes[static_cast<size_t>(frame.outcome)];
    entry->job = static_cast<JobCode>(frame.tag.job);
    entry->block = frame.tag.block;
    entry->blocks = frame.tag.blocks;
    if (frame.direction == FrameDirection::Request) {
        requestUs = frame.timeUs;
        return;
    }
    if (frame.outcome == FrameOutcome::TimedOut)
        return;
    const int64_t response = frame.timeUs - requestUs;
    entry->responseUs = response;
    if (counters.timedAnswers == 0 || response < counters.minResponseUs)
        counters.minResponseUs = response;
    if (counters.timedAnswers == 0 || response > counters.maxResponseUs)
        counters.maxResponseUs = response;
    counters.sumResponseUs += response;
    ++counters.timedAnswers;
}

uint8_t TTraffic::LinkIndex(std::string_view link)
{
    if (lastLink < links.size() && links[lastLink] == link)
        return lastLink;
    for (size_t i = 0; i < links.size(); ++i) {
        if (links[i] == link) {
            lastLink = static_cast<uint8_t>(i);
            return lastLink;
        }
    }
    if (links.size() > 255)
        return lastLink;
    links.emplace_back(link);
    lastLink = static_cast<uint8_t>(links.size() - 1);
    return lastLink;
}

void TTraffic::Clear()
{
    ring.clear();
    first = 0;
    end = 0;
    ++generation;
    counters = TrafficCounters{};
    started = false;
}

const TrafficEntry* TTraffic::At(uint64_t sequence) const
{
    if (sequence < first || sequence >= end)
        return nullptr;
    return &ring[sequence % capacity];
}

const std::string& TTraffic::LinkName(uint8_t index) const
{
    static const std::string none;
    return index < links.size() ? links[index] : none;
}

bool TTraffic::IsError(FrameOutcome outcome)
{
    return outcome != FrameOutcome::Sent && outcome != FrameOutcome::Ok;
}

const char* TTraffic::ColumnTitle(int column)
{
    return column >= 0 && column < kColumnCount ? kColumns[column].title : "";
}

std::string TTraffic::OutcomeText(FrameOutcome outcome, uint8_t exceptionCode, TrafficTexts use)
{
    switch (outcome) {
    case FrameOutcome::Sent:
        return In(use, KMM_TEXT("TTraffic", "gesendet"));
    case FrameOutcome::Ok:
        return "OK";
    case FrameOutcome::CrcError:
        return In(use, KMM_TEXT("TTraffic", "CRC-Fehler"));
    case FrameOutcome::Exception: {
        char code[8];
        std::snprintf(code, sizeof code, "%02X", exceptionCode);
        const std::string name = ModbusExceptionName(exceptionCode);
        return std::string("Exception ") + code + (name.empty() ? "" : ": " + name);
    }
    case FrameOutcome::WrongSlave:
        return In(use, KMM_TEXT("TTraffic", "Antwort von falschem Slave"));
    case FrameOutcome::WrongFunction:
        return In(use, KMM_TEXT("TTraffic", "Falscher Funktionscode"));
    case FrameOutcome::WrongLength:
        return In(use, KMM_TEXT("TTraffic", "Falsche Länge"));
    case FrameOutcome::Cut:
        return In(use, KMM_TEXT("TTraffic", "Antwort unvollständig"));
    case FrameOutcome::Rejected:
        return In(use, KMM_TEXT("TTraffic", "Daten nicht übernommen"));
    case FrameOutcome::TimedOut:
        return In(use, KMM_TEXT("TTraffic", "Keine Antwort (Zeitüberschreitung)"));
    case FrameOutcome::Dropped:
        return In(use, KMM_TEXT("TTraffic", "Verworfen (verspätet oder fremd)"));
    }
    return "";
}

std::string TTraffic::MeaningText(const TrafficEntry& entry, TrafficTexts use)
{
    if (!entry.meaning.empty())
        return entry.meaning;
    for (const JobText& t : kJobTexts) {
        if (t.job != entry.job)
            continue;
        if (entry.job == SendBlock && entry.blocks > 0)
            return FillText(In(use, KMM_TEXT("TTraffic", "%1 %2 von %3")),
                {In(use, t.text), std::to_string(entry.block), std::to_string(entry.blocks)});
        return In(use, t.text);
    }
    return "";
}

std::string TTraffic::Hex(const ByteArray& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::string TTraffic::Text(const TrafficEntry& entry, int column, TrafficTexts use) const
{
    switch (column) {
    case Time:
        return Printf("%.3f", static_cast<double>(entry.timeUs - startUs) / 1e6);
    case WallTime:
        return LocalTimeOfDay(startWallUs + (entry.timeUs - startUs));
    case Direction:
        return entry.direction == FrameDirection::Request ? In(use, KMM_TEXT("TTraffic", "Anfrage"))
                                                          : In(use, KMM_TEXT("TTraffic", "Antwort"));
    case Slave:
        return std::to_string(entry.slave);
    case Function:
        if (entry.function == kReadHoldingRegisters)
            return In(use, KMM_TEXT("TTraffic", "3 (Lesen)"));
        if (entry.function == kWriteMultipleRegisters)
            return In(use, KMM_TEXT("TTraffic", "16 (Schreiben)"));
        return std::to_string(entry.function);
    case Start:
        return std::to_string(entry.start);
    case Quantity:
        return std::to_string(entry.quantity);
    case Meaning:
        return MeaningText(entry, use);
    case Outcome:
        return OutcomeText(entry.outcome, entry.exceptionCode, use);
    case ResponseTime:
        return entry.responseUs < 0 ? std::string() : Printf("%.1f", static_cast<double>(entry.responseUs) / 1000.0);
    case Link:
        return LinkName(entry.link);
    case Bytes:
        return Hex(entry.bytes);
    default:
        return "";
    }
}

std::string TTraffic::ExportText(const std::vector<uint64_t>& sequences) const
{
    auto line = [](const std::array<std::string, kColumnCount>& fields) {
        std::string text;
        for (int c = 0; c < kColumnCount; ++c) {
            text += fields[c];
            if (c + 1 < kColumnCount)
                text.append(
                    static_cast<size_t>(std::max<int>(kColumns[c].width - static_cast<int>(Characters(fields[c])), 0))
                        + 2,
                    ' ');
        }
        text += '\n';
        return text;
    };
    std::array<std::string, kColumnCount> fields;
    for (int c = 0; c < kColumnCount; ++c)
        fields[c] = In(TrafficTexts::Shown, kColumns[c].title);
    std::string text = line(fields);
    for (uint64_t s : sequences) {
        const TrafficEntry* entry = At(s);
        if (entry == nullptr)
            continue;
        for (int c = 0; c < kColumnCount; ++c)
            fields[c] = Text(*entry, c);
        text += line(fields);
    }
    return text;
}

std::string TTraffic::ExportCsv(const std::vector<uint64_t>& sequences) const
{
    std::string text;
    for (int c = 0; c < kColumnCount; ++c)
        text += CsvCell(kColumns[c].title, ';') + (c + 1 < kColumnCount ? ";" : "\n");
    for (uint64_t s : sequences) {
        const TrafficEntry* entry = At(s);
        if (entry == nullptr)
            continue;
        for (int c = 0; c < kColumnCount; ++c)
            text += CsvCell(Text(*entry, c, TrafficTexts::File), ';') + (c + 1 < kColumnCount ? ";" : "\n");
    }
    return text;
}
