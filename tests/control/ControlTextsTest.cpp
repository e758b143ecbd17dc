#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "EnglishTexts.h"
#include "Frames.h"
#include "JobCode.h"
#include "Listener.h"
#include "Register.h"
#include "Traffic.h"
#include "Trend.h"
#include "TrendCsv.h"
#include "Update.h"

namespace {

// What the control layer shows, asked once in German (no translator) and once in English;
// a case whose English equals its German is one that files or machines read.
struct TextCase {
    const char* what;
    std::function<std::string()> text;
    std::string german;
    std::string english;
};

// The first frame a listener hears in `bytes` (flushed by a long silence), with its JSON line.
std::string Heard(const ByteArray& bytes)
{
    std::string out;
    TListener listener([&](const HeardFrame& frame) {
        if (out.empty())
            out = frame.meaning + " | " + TListener::JsonLine(frame, frame.event.timeUs);
    });
    listener.Feed(bytes.data(), bytes.size(), 0);
    listener.Finish(1000000);
    return out;
}

TTraffic& TrafficWithOneRequest()
{
    static TTraffic traffic(4, [] { return int64_t{0}; });
    traffic.Clear();
    FrameRecord request;
    request.tag = FrameTag{static_cast<int32_t>(JobCode::ReadIdentity), 0, 4}; // as the manager tags it
    request.slave = 2;
    request.function = 3;
    request.start = 1;
    request.quantity = 12;
    request.link = "COM3";
    request.bytes = kReadRequest;
    traffic.OnFrame(request);
    return traffic;
}

std::string ReadMessage(const std::string& file)
{
    std::istringstream in(file);
    TTrend trend;
    std::string message;
    ReadTrendCsv(in, trend, message);
    return message;
}

std::string FileError()
{
    try {
        TUpdate image({[](int) {}, [](int) {}});
        image.Load("/nonexistent/kmm.bin");
    } catch (const EFileError& error) {
        return error.what();
    }
    return "no error";
}

TEST(ControlTextsTest, ShownTextsFollowTheInstalledLanguageWithTheirValuesWhileFilesKeepGerman)
{
    TrafficEntry block;
    block.job = JobCode::SendBlock;
    block.block = 3;
    block.blocks = 10;
    RtuCounters counters;
    counters.requests = 12;
    counters.answers = 11;
    counters.exceptions = 1;
    counters.noAnswers = 1;
    counters.skippedBytes = 3;
    const ByteArray coilRead = WithCrc({0x05, 0x01, 0x00, 0x00, 0x00, 0x08});
    const TTrend trend;

    const TextCase cases[] = {
        {"traffic outcome", [] { return TTraffic::OutcomeText(FrameOutcome::TimedOut, 0); },
            "Keine Antwort (Zeitüberschreitung)", "No response (time-out)"},
        {"traffic block with its numbers", [&] { return TTraffic::MeaningText(block); }, "Firmware-Block 3 von 10",
            "Firmware block 3 of 10"},
        {"traffic column", [] { return TrText("TTraffic", TTraffic::ColumnTitle(TTraffic::ResponseTime)); },
            "Antwortzeit [ms]", "Response time [ms]"},
        {"traffic text export's header", [] { return TrafficWithOneRequest().ExportText({}).substr(0, 8); }, "Zeit [s]",
            "Time [s]"},
        {"traffic table row",
            [] {
                const TTraffic& t = TrafficWithOneRequest();
                return t.Text(*t.At(0), TTraffic::Direction) + ";" + t.Text(*t.At(0), TTraffic::Function) + ";"
                    + t.Text(*t.At(0), TTraffic::Meaning);
            },
            "Anfrage;3 (Lesen);Identität lesen", "Request;3 (Read);Read identity"},
        {"traffic CSV is a file", [] { return TrafficWithOneRequest().ExportCsv({0}); },
            "Zeit [s];Uhrzeit;Richtung;Slave;Funktion;Start;Anzahl;Bedeutung;Ergebnis;Antwortzeit [ms];Verbindung;"
            "Bytes (hex)\n0.000;00:00:00.000;Anfrage;2;3 (Lesen);1;12;Identität lesen;gesendet;;COM3;"
            "02 03 00 01 00 0C 14 3C\n",
            "Zeit [s];Uhrzeit;Richtung;Slave;Funktion;Start;Anzahl;Bedeutung;Ergebnis;Antwortzeit [ms];Verbindung;"
            "Bytes (hex)\n0.000;00:00:00.000;Anfrage;2;3 (Lesen);1;12;Identität lesen;gesendet;;COM3;"
            "02 03 00 01 00 0C 14 3C\n"},
        {"listening summary", [&] { return TListener::SummaryText(counters); },
            "12 Anfragen, 11 Antworten (1 Exceptions), 1 ohne Antwort, 0 unbekannt, 0 CRC-Fehler, 3 Bytes übersprungen",
            "12 requests, 11 responses (1 exceptions), 1 without response, 0 unknown, 0 CRC errors, 3 bytes skipped"},
        {"heard request, its JSON outcome stays German", [&] { return Heard(coilRead); },
            "1 Coils lesen an Slave 5 | {\"time\":0.000000,\"type\":\"request\",\"slave\":5,\"function\":1,\"start\":0,"
            "\"quantity\":8,\"outcome\":\"gesendet\",\"meaning\":\"1 Coils lesen an Slave 5\",\"rows\":{}}",
            "1 Read coils to Slave 5 | {\"time\":0.000000,\"type\":\"request\",\"slave\":5,\"function\":1,\"start\":0,"
            "\"quantity\":8,\"outcome\":\"gesendet\",\"meaning\":\"1 Read coils to Slave 5\",\"rows\":{}}"},
        {"recording message", [] { return ReadMessage("zeit;strom\n"); },
            "Keine Verlaufsaufzeichnung: die erste Zeile nennt nicht das Format \"kmm-verlauf-...\".",
            "Not a trend recording: the first line does not name the format \"kmm-verlauf-...\"."},
        {"firmware file", FileError, "Datei \"/nonexistent/kmm.bin\" kann nicht geöffnet werden.",
            "File \"/nonexistent/kmm.bin\" cannot be opened."},
        {"trend state shown and in a file",
            [&] { return trend.ShownStateText(0, kTrendUnknown) + "/" + trend.StateText(0, kTrendUnknown); },
            "unbekannt/unbekannt", "unknown/unbekannt"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.text(), c.german) << c.what;

    const EnglishTexts english{
        {"TTraffic", "Keine Antwort (Zeitüberschreitung)", "No response (time-out)"},
        {"TTraffic", "Firmware-Block", "Firmware block"},
        {"TTraffic", "%1 %2 von %3", "%1 %2 of %3"},
        {"TTraffic", "Antwortzeit [ms]", "Response time [ms]"},
        {"TTraffic", "Anfrage", "Request"},
        {"TTraffic", "3 (Lesen)", "3 (Read)"},
        {"TTraffic", "Identität lesen", "Read identity"},
        {"TTraffic", "Zeit [s]", "Time [s]"},
        {"TTraffic", "gesendet", "sent"},
        {"TListener",
            "%1 Anfragen, %2 Antworten (%3 Exceptions), %4 ohne Antwort, %5 unbekannt, %6 CRC-Fehler, "
            "%7 Bytes übersprungen",
            "%1 requests, %2 responses (%3 exceptions), %4 without response, %5 unknown, %6 CRC errors, "
            "%7 bytes skipped"},
        {"TListener", "Coils lesen", "Read coils"},
        {"TListener", "%1 an %2", "%1 to %2"},
        {"TListener", "gesendet", "sent"},
        {"TTrendRecorder", "Keine Verlaufsaufzeichnung: die erste Zeile nennt nicht das Format \"kmm-verlauf-...\".",
            "Not a trend recording: the first line does not name the format \"kmm-verlauf-...\"."},
        {"EFileError", "Datei \"%1\" kann nicht geöffnet werden.", "File \"%1\" cannot be opened."},
        {"TTrend", "unbekannt", "unknown"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.text(), c.english) << c.what;
}

} // namespace
