#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "Clock.h"
#include "Trend.h"
#include "TrendSources.h"

// The file of a recording, and the output of "kmm watch --csv": a line of keys (the first cell
// names the format and its version), a line of labels, a line of units, then one line per cycle:
// the time (UTC, ISO 8601 with milliseconds), what the line is ("ok" a read, "lücke" a gap,
// "gehört" values heard on the bus, "geschrieben" a write of this program, "fremd geschrieben"
// a write of another master), the slave, and a cell per column (a number, a state's text, empty
// where the line does not carry the row). Version 1 had no slave column; it is still read.
constexpr const char* kTrendCsvFormat = "kmm-verlauf-2";
std::string TrendCsvHeader(const std::vector<const CatalogEntry*>& columns, bool basic);
// A nullptr in `columns` is a column this version does not know: its cell stays empty.
std::string TrendCsvLine(const std::vector<const CatalogEntry*>& columns, const TrendCycle& cycle, bool basic);
// The row a key of a recording's key line stands for: a trend row or a command whose write is an
// event; nullptr for any other key.
const CatalogEntry* RecordingColumn(const std::string& key);
// The columns of a recording of this version from its key line, nullptr where a key is unknown;
// false when the line is not the key line of a kTrendCsvFormat recording.
bool RecordingColumnsOf(const std::string& keyLine, std::vector<const CatalogEntry*>& columns);

// The export of a span for people and spreadsheets: per row in the order given, a line per sample
// of a numeric row and per change of a state row from `fromMs` to `toMs`, captions in German.
std::string TrendSpanCsv(
    const TTrend& trend, const std::vector<const CatalogEntry*>& rows, int64_t fromMs, int64_t toMs);

// Reads a trend file into `trend` up to what is sound. Returns false only when nothing could be
// read; `message` is empty when everything was read, otherwise one line saying what was left out.
bool ReadTrendCsv(std::istream& in, TTrend& trend, std::string& message);
// The same into the own trend (reads, gaps, own writes) and one trend per slave heard.
bool ReadTrendCsv(std::istream& in, TTrendSources& sources, std::string& message);

// Empties the file, then opens it in append mode: each line lands at the end of the file, also
// where another process (kmm set --record) appended one meanwhile. Null with errno on failure.
std::FILE* OpenEmptiedForAppending(const std::filesystem::path& path);

// Writes cycles to a file as they come, flushed after every line so that a crash loses at most
// the line being written. The first failed write (a full disk) closes the file; the reason stays.
class TTrendRecorder {
public:
    ~TTrendRecorder();
    bool Open(const std::filesystem::path& path, const std::vector<const CatalogEntry*>& columns, bool basic,
        std::string& reason);
    bool Write(const TrendCycle& cycle);
    void Close();
    bool IsOpen() const { return file != nullptr; }
    const std::filesystem::path& Path() const { return path; }
    const std::string& Error() const { return error; }

private:
    bool Put(const std::string& text);

    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::string error;
    std::vector<const CatalogEntry*> columns;
    bool basic = false;
};

// The trend rows that apply to a controller of this variant, in catalog order.
std::vector<const CatalogEntry*> TrendColumns(bool basic);
// Every trend row of either variant, for controllers not known (heard on the bus).
std::vector<const CatalogEntry*> AllTrendColumns();
// The columns of a recording: `columns`, then the commands whose write is an event.
std::vector<const CatalogEntry*> RecordingColumns(std::vector<const CatalogEntry*> columns);
