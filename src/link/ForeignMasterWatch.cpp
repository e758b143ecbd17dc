#include "ForeignMasterWatch.h"

#include <algorithm>

#include "Text.h"

namespace {

constexpr size_t kRememberedRequests = 4;

} // namespace

TForeignMasterWatch::TForeignMasterWatch(Warning warn)
    : warning(std::move(warn))
    , splitter([this](const RtuEvent& event) { OnEvent(event); })
{ }

void TForeignMasterWatch::Reset()
{
    splitter.Reset();
    sent.clear();
    warned = false;
    foreign = 0;
    afterGarbage = false;
}

// Our own requests go through the splitter too, so that the answers to them pair up and are
// not mistaken for requests.
void TForeignMasterWatch::OnBytes(const uint8_t* data, size_t n, bool outgoing, int64_t timeUs)
{
    if (n == 0)
        return;
    if (outgoing) {
        // Each outgoing call must carry one whole request, because OnEvent compares complete
        // frames. It is stored before Feed so that an event raised during Feed already finds it.
        sent.emplace_back(data, data + n);
        if (sent.size() > kRememberedRequests)
            sent.pop_front();
    }
    splitter.Feed(data, n, timeUs);
}

// A request-shaped run straight after garbage, with no silence between, is taken for more
// garbage: a second master's requests follow silence, and it sends again. An unanswered request
// is no frame on the line, so it leaves that judgement alone.
void TForeignMasterWatch::OnEvent(const RtuEvent& event)
{
    if (event.type == RtuEventType::NoAnswer)
        return;
    const bool inGarbage = afterGarbage && event.timeUs - garbageUs < TRtuSplitter::kDefaultSilenceUs;
    afterGarbage = event.type == RtuEventType::Skipped;
    if (afterGarbage)
        garbageUs = event.timeUs;
    if (event.type != RtuEventType::Request || inGarbage)
        return;
    const bool ours = std::any_of(sent.begin(), sent.end(), [&](const std::vector<uint8_t>& request) {
        return std::equal(request.begin(), request.end(), event.bytes.begin(), event.bytes.end());
    });
    if (ours)
        return;
    ++foreign;
    if (warned)
        return;
    warned = true;
    warning(FillText(TrText("TForeignMasterWatch",
                         "Ein zweiter Master sendet auf dem Bus (Anfrage an Slave %1, Funktion %2); Antworten können "
                         "gestört sein. \"Mithören\" im Datenverkehr zeigt, was auf dem Bus geschieht."),
        {std::to_string(event.slave), std::to_string(event.function)}));
}
