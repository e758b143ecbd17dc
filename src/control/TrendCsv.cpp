#include "TrendCsv.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "Csv.h"
#include "FilePath.h"
#include "Text.h"

namespace {

constexpr const char* kOk = "ok";
constexpr const char* kGap = "lücke";
constexpr const char* kHeard = "gehört";
constexpr const char* kWritten = "geschrieben";
constexpr const char* kWrittenByOther = "fremd geschrieben";
constexpr const char* kFirstFormat = "kmm-verlauf-1";
constexpr int kFixedColumnsFirst = 2; // time and status
constexpr int kFixedColumns = 3; // time, status and slave
constexpr unsigned kLastSlave = 247;

const char* KindText(TrendCycle::Kind kind)
{
    switch (kind) {
    case TrendCycle::Kind::Read:
        return kOk;
    case TrendCycle::Kind::Gap:
        return kGap;
    case TrendCycle::Kind::Heard:
        return kHeard;
    case TrendCycle::Kind::Written:
        return kWritten;
    case TrendCycle::Kind::WrittenByOther:
        return kWrittenByOther;
    }
    return kOk;
}

bool KindOf(const std::string& text, TrendCycle::Kind& kind)
{
    for (TrendCycle::Kind k : {TrendCycle::Kind::Read, TrendCycle::Kind::Gap, TrendCycle::Kind::Heard,
             TrendCycle::Kind::Written, TrendCycle::Kind::WrittenByOther}) {
        if (text == KindText(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

// A slave cell: up to three digits, at most the last slave address.
bool SlaveOf(const std::string& cell, unsigned& slave)
{
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), slave);
    return error == std::errc() && end == cell.data() + cell.size() && cell.size() <= 3 && slave <= kLastSlave;
}

// The code a state text stands for, in either variant's list; a plain number is taken as it is.
bool StateCode(const CatalogEntry& entry, const std::string& text, int64_t& code)
{
    for (bool basic : {false, true}) {
        const TextList* list = TextsOf(entry, basic);
        for (int32_t i = 0; list != nullptr && i < list->count; ++i) {
            if (text == list->texts[i]) {
                code = i;
                return true;
            }
        }
    }
    uint32_t number = 0;
    const uint32_t largest = entry.kind == ValueKind::Colour ? 0xFFFFFFFF : 0xFFFF;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || number > largest)
        return false;
    code = number;
    return true;
}

// The label without its colon, as an exported file names a row.
std::string ExportCaption(const CatalogEntry& entry, bool basic)
{
    std::string caption = LabelOf(entry, basic);
    std::erase(caption, ':');
    const char* const space = " \t\n\v\f\r";
    const size_t first = caption.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return caption.substr(first, caption.find_last_not_of(space) - first + 1);
}

} // namespace

std::vector<const CatalogEntry*> TrendColumns(bool basic)
{
    std::vector<const CatalogEntry*> columns;
    for (const TrendRow& row : TrendRows()) {
        if (AppliesTo(*row.entry, basic, false))
            columns.push_back(row.entry);
    }
    return columns;
}

std::vector<const CatalogEntry*> AllTrendColumns()
{
    std::vector<const CatalogEntry*> columns;
    columns.reserve(TrendRows().size());
    for (const TrendRow& row : TrendRows())
        columns.push_back(row.entry);
    return columns;
}

std::vector<const CatalogEntry*> RecordingColumns(std::vector<const CatalogEntry*> columns)
{
    columns.insert(columns.end(), EventCommands().begin(), EventCommands().end());
    return columns;
}

std::string TrendCsvHeader(const std::vector<const CatalogEntry*>& columns, bool basic)
{
    std::string keys = std::string(kTrendCsvFormat) + ",status,slave";
    std::string labels = "Zeit,Status,Slave";
    std::string units = "UTC,,";
    for (const CatalogEntry* entry : columns) {
        keys += std::string(",") + entry->key;
        labels += "," + CsvQuoted(LabelOf(*entry, basic));
        units += "," + TrendUnit(*entry, basic);
    }
    return keys + "\n" + labels + "\n" + units + "\n";
}

std::string TrendCsvLine(const std::vector<const CatalogEntry*>& columns, const TrendCycle& cycle, bool basic)
{
    const TrendCycle::Kind kind = cycle.gap ? TrendCycle::Kind::Gap : cycle.kind;
    std::string line = IsoTimeUtc(cycle.timeMs) + "," + KindText(kind) + ","
        + (cycle.slave != 0 ? std::to_string(cycle.slave) : std::string());
    for (const CatalogEntry* entry : columns) {
        line += ',';
        if (entry == nullptr)
            continue;
        const int64_t value = cycle.gap ? -1 : cycle.values[static_cast<size_t>(entry->row)];
        if (value < 0)
            continue;
        if (entry->kind == ValueKind::Code) {
            const std::string text = ValueText(*entry, static_cast<uint32_t>(value), basic);
            line += text.empty() ? std::to_string(value) : CsvQuoted(text);
        } else {
            line += std::to_string(value);
        }
    }
    return line + "\n";
}

const CatalogEntry* RecordingColumn(const std::string& key)
{
    const CatalogEntry* entry = CatalogKey(key);
    const auto& commands = EventCommands();
    const bool known = entry != nullptr
        && (TrendRowOf(entry->row) != nullptr || std::find(commands.begin(), commands.end(), entry) != commands.end());
    return known ? entry : nullptr;
}

bool RecordingColumnsOf(const std::string& keyLine, std::vector<const CatalogEntry*>& columns)
{
    std::vector<std::string> cells;
    if (!SplitCsv(keyLine, cells) || cells.size() < kFixedColumns || cells[0] != kTrendCsvFormat)
        return false;
    columns.clear();
    for (size_t i = kFixedColumns; i < cells.size(); ++i)
        columns.push_back(RecordingColumn(cells[i]));
    return true;
}

bool ReadTrendCsv(std::istream& in, TTrendSources& sources, std::string& message)
{
    message.clear();
    std::string line;
    std::vector<std::string> cells;
    if (!std::getline(in, line) || !SplitCsv(line, cells) || cells.size() < kFixedColumns
        || cells[0].rfind("kmm-verlauf-", 0) != 0) {
        message = TrText("TTrendRecorder",
            "Keine Verlaufsaufzeichnung: die erste Zeile nennt nicht das Format \"kmm-verlauf-...\".");
        return false;
    }
    const std::string format = cells[0]; // cells is reused for every row below
    const bool first = format == kFirstFormat;
    const bool newer = !first && format != kTrendCsvFormat;
    const size_t fixed = first ? kFixedColumnsFirst : kFixedColumns;
    std::vector<const CatalogEntry*> columns;
    std::vector<std::string> unknown;
    for (size_t i = fixed; i < cells.size(); ++i) {
        const CatalogEntry* entry = RecordingColumn(cells[i]);
        columns.push_back(entry);
        if (entry == nullptr)
            unknown.push_back(cells[i]);
    }
    // The label and unit lines only help people; a label of the BASIC variant says which one recorded.
    std::string labels;
    std::string units;
    if (!std::getline(in, labels) || !std::getline(in, units)) {
        message = TrText("TTrendRecorder", "Die Aufzeichnung endet im Kopf und enthält keine Werte.");
        return false;
    }
    std::vector<std::string> labelCells;
    SplitCsv(labels, labelCells);
    bool basic = false;
    for (size_t i = 0; i < columns.size() && i + fixed < labelCells.size(); ++i) {
        if (columns[i] != nullptr && columns[i]->basicLabel != nullptr
            && labelCells[i + fixed] == columns[i]->basicLabel)
            basic = true;
    }
    sources.Own().SetBasic(basic);

    size_t lineNumber = 3;
    size_t rows = 0;
    size_t badLines = 0;
    size_t firstBad = 0;
    bool cut = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line == "\r")
            continue;
        // A last line without its end is where a recording was cut off.
        const bool complete = !in.eof();
        int64_t timeMs = 0;
        TrendCycle::Kind kind = TrendCycle::Kind::Read;
        unsigned slave = 0;
        if (!SplitCsv(line, cells) || cells.size() < fixed || !ParseIsoTime(cells[0], timeMs) || !KindOf(cells[1], kind)
            || (first && kind != TrendCycle::Kind::Read && kind != TrendCycle::Kind::Gap)
            || (!first && !cells[2].empty() && !SlaveOf(cells[2], slave))
            || (!complete && cells.size() != columns.size() + fixed)) {
            if (!complete) {
                cut = true;
                break;
            }
            if (badLines++ == 0)
                firstBad = lineNumber;
            continue;
        }
        ++rows;
        const bool heard = kind == TrendCycle::Kind::Heard || kind == TrendCycle::Kind::WrittenByOther;
        if (heard && slave == 0) {
            if (badLines++ == 0)
                firstBad = lineNumber;
            continue;
        }
        TTrend& trend = heard ? sources.Heard(static_cast<uint8_t>(slave)) : sources.Own();
        if (kind == TrendCycle::Kind::Gap) {
            trend.Gap(timeMs);
            continue;
        }
        const bool write = kind == TrendCycle::Kind::Written || kind == TrendCycle::Kind::WrittenByOther;
        bool badCell = false;
        for (size_t i = 0; i < columns.size() && i + fixed < cells.size(); ++i) {
            const CatalogEntry* entry = columns[i];
            const std::string& cell = cells[i + fixed];
            if (entry == nullptr || cell.empty())
                continue;
            int64_t code = 0;
            if (entry->kind == ValueKind::Command && !write)
                continue;
            if (entry->kind != ValueKind::Number) {
                if (!StateCode(*entry, cell, code))
                    badCell = true;
                else if (write)
                    trend.AddWrite(entry->row, timeMs, code,
                        kind == TrendCycle::Kind::Written ? TrendWriter::Own : TrendWriter::Foreign);
                else
                    trend.AddState(entry->row, timeMs, code);
                continue;
            }
            float value = 0;
            if (!CsvNumberOf(cell, value) || value < 0)
                badCell = true;
            else if (write)
                trend.AddWrite(entry->row, timeMs, static_cast<int64_t>(value),
                    kind == TrendCycle::Kind::Written ? TrendWriter::Own : TrendWriter::Foreign);
            else
                trend.AddValue(entry->row, timeMs, value);
        }
        if (badCell && badLines++ == 0)
            firstBad = lineNumber;
    }

    std::vector<std::string> notes;
    if (cut)
        notes.push_back(FillText(
            TrText("TTrendRecorder", "die letzte Zeile (%1) ist abgeschnitten"), {std::to_string(lineNumber)}));
    if (badLines > 0)
        notes.push_back(FillText(badLines == 1
                ? TrText("TTrendRecorder", "%1 Zeile ganz oder teilweise unlesbar, zuerst Zeile %2")
                : TrText("TTrendRecorder", "%1 Zeilen ganz oder teilweise unlesbar, zuerst Zeile %2"),
            {std::to_string(badLines), std::to_string(firstBad)}));
    if (!unknown.empty()) {
        std::string list;
        for (const std::string& key : unknown)
            list += (list.empty() ? "" : ", ") + key;
        notes.push_back(
            FillText(newer ? TrText("TTrendRecorder", "aus einer neueren Version; unbekannte Spalten übersprungen: %1")
                           : TrText("TTrendRecorder", "unbekannte Spalten übersprungen: %1"),
                {list}));
    } else if (newer) {
        notes.push_back(FillText(TrText("TTrendRecorder", "aus einer neueren Version (%1)"), {format}));
    }
    if (!notes.empty()) {
        std::string joined;
        for (size_t i = 0; i < notes.size(); ++i)
            joined += (i > 0 ? "; " : "") + notes[i];
        message = FillText(TrText("TTrendRecorder", "Aufzeichnung gelesen bis auf: %1."), {joined});
    }
    if (rows == 0) {
        message = TrText("TTrendRecorder", "Die Aufzeichnung enthält keine lesbare Zeile.")
            + (message.empty() ? "" : " " + message);
        return false;
    }
    return true;
}

bool ReadTrendCsv(std::istream& in, TTrend& trend, std::string& message)
{
    TTrendSources sources;
    const bool read = ReadTrendCsv(in, sources, message);
    trend = std::move(sources.Own());
    return read;
}

TTrendRecorder::~TTrendRecorder()
{
    Close();
}

std::FILE* OpenEmptiedForAppending(const std::filesystem::path& path)
{
    std::FILE* emptied = OpenFile(path, "wb");
    return emptied != nullptr && std::fclose(emptied) == 0 ? OpenFile(path, "ab") : nullptr;
}

bool TTrendRecorder::Open(const std::filesystem::path& filePath, const std::vector<const CatalogEntry*>& fileColumns,
    bool isBasic, std::string& reason)
{
    Close();
    error.clear();
    file = OpenEmptiedForAppending(filePath);
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    path = filePath;
    columns = fileColumns;
    basic = isBasic;
    if (!Put(TrendCsvHeader(columns, basic))) {
        reason = error;
        return false;
    }
    return true;
}

bool TTrendRecorder::Put(const std::string& text)
{
    if (file == nullptr)
        return false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        error = std::strerror(errno != 0 ? errno : EIO);
        std::fclose(file);
        file = nullptr;
        return false;
    }
    return true;
}

bool TTrendRecorder::Write(const TrendCycle& cycle)
{
    return Put(TrendCsvLine(columns, cycle, basic));
}

void TTrendRecorder::Close()
{
    if (file == nullptr)
        return;
    if (std::fclose(file) != 0 && error.empty())
        error = std::strerror(errno);
    file = nullptr;
}

std::string TrendSpanCsv(
    const TTrend& trend, const std::vector<const CatalogEntry*>& rows, int64_t fromMs, int64_t toMs)
{
    std::string text = "zeit,schluessel,bezeichnung,einheit,wert,von,nach\n";
    for (const CatalogEntry* entry : rows) {
        const std::string head = std::string(entry->key) + "," + CsvQuoted(ExportCaption(*entry, trend.Basic())) + ",";
        const TrendRow* trendRow = TrendRowOf(entry->row);
        if (trendRow != nullptr && trendRow->numeric) {
            const std::string unit = TrendUnit(*entry, trend.Basic());
            for (const TrendPoint& p : trend.Range(entry->row, fromMs, toMs, 0)) {
                if (p.timeMs < fromMs || p.timeMs > toMs)
                    continue;
                text += IsoTimeUtc(p.timeMs);
                text += ',';
                text += head;
                text += unit;
                text += ',';
                text += std::isnan(p.value) ? std::string(kGap) : CsvNumber(static_cast<double>(p.value));
                text += ",,\n";
            }
            continue;
        }
        for (const TrendEvent& event : trend.Events()) {
            if (event.row != entry->row || event.timeMs < fromMs || event.timeMs > toMs)
                continue;
            text += IsoTimeUtc(event.timeMs) + "," + head + ",,"
                + CsvQuoted(trend.StateText(entry->row, event.oldValue)) + ","
                + CsvQuoted(trend.StateText(entry->row, event.newValue)) + "\n";
        }
    }
    return text;
}
