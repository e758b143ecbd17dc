#include "RtuSplitter.h"

#include <algorithm>

#include "Crc16.h"
#include "ModbusPdu.h"

namespace {

constexpr size_t kMinFrame = kRtuOverhead + 1; // slave, function, CRC
constexpr size_t kFixedFrame = kRtuOverhead + kAddressedPduSize; // read request, single write, write-multiple answer
constexpr size_t kSlice = 256; // bytes taken in at once, which bounds what is held

bool CrcHolds(const uint8_t* f, size_t length)
{
    const uint16_t crc = TCRC16::Compute(f, length - kCrcSize);
    return f[length - kCrcSize] == (crc & 0xFF) && f[length - 1] == (crc >> 8);
}

// The functions whose requests and answers are told apart and paired; others are of unknown meaning.
bool KnownShape(uint8_t function)
{
    return IsRead(function) || IsSingleWrite(function) || IsMultipleWrite(function) || (function & kExceptionFlag) != 0;
}

uint16_t QuantityOf(const uint8_t* f)
{
    return IsSingleWrite(f[kFunctionAt]) ? 1 : PduWord(f, kQuantityAt);
}

} // namespace

TRtuSplitter::TRtuSplitter(Sink eventSink, int64_t silence, int64_t characterUs)
    : sink(std::move(eventSink))
    , silenceUs(silence)
    , charUs(characterUs)
{ }

void TRtuSplitter::Reset()
{
    bytes.clear();
    times.clear();
    head = 0;
    gapAt = kNoGap;
    any = false;
    skipped = 0;
    open.clear();
    counters = {};
}

void TRtuSplitter::Feed(const uint8_t* data, size_t n, int64_t timeUs)
{
    if (any && gapAt == kNoGap && timeUs - lastUs - static_cast<int64_t>(n) * charUs >= silenceUs) {
        // A frame begun before the gap may still be made whole by what follows: the gap may lie
        // in the adapter or a stalled reader, not on the line. The CRC decides (ResolveGap).
        if (PartialAtHead())
            gapAt = bytes.size();
        else
            Process(true);
    }
    any = true;
    lastUs = timeUs;
    for (size_t done = 0; done < n;) {
        const size_t take = std::min(kSlice, n - done);
        bytes.insert(bytes.end(), data + done, data + done + take);
        times.insert(times.end(), take, timeUs);
        done += take;
        Process(false);
    }
}

void TRtuSplitter::Idle(int64_t nowUs)
{
    if (!any || (Pending() == 0 && skipped == 0))
        return;
    const int64_t quiet = nowUs - lastUs;
    // A frame begun but not whole is kept a while longer: a stalled reader or an adapter that
    // holds its buffer makes a gap that the line never had, and the rest may still come.
    if (quiet >= (PartialAtHead() ? kPartialHoldUs : silenceUs))
        Process(true);
}

bool TRtuSplitter::PartialAtHead() const
{
    return Pending() > 0 && TryAt(head, false).match == Match::NeedMore;
}

// Decides a gap inside a begun frame: a sound frame across it means the gap was not on the
// line; anything else ends what came before the gap as if the gap had been silence.
bool TRtuSplitter::ResolveGap(bool ended)
{
    if (head >= gapAt) {
        gapAt = kNoGap;
        return true;
    }
    const Match match = TryAt(head, ended).match;
    if (match == Match::Found)
        return true;
    if (match == Match::NeedMore && Pending() < kMaxPending)
        return false;
    const auto at = static_cast<std::ptrdiff_t>(gapAt);
    const std::vector<uint8_t> laterBytes(bytes.begin() + at, bytes.end());
    const std::vector<int64_t> laterTimes(times.begin() + at, times.end());
    bytes.resize(gapAt);
    times.resize(gapAt);
    gapAt = kNoGap;
    Process(true);
    bytes.insert(bytes.end(), laterBytes.begin(), laterBytes.end());
    times.insert(times.end(), laterTimes.begin(), laterTimes.end());
    return true;
}

void TRtuSplitter::Finish(int64_t nowUs)
{
    Process(true);
    CloseOpen(nowUs);
}

// A candidate shape is taken when its CRC holds and its fields make sense; the open
// request decides between a request and an answer of the same length.
TRtuSplitter::Shape TRtuSplitter::TryAt(size_t at, bool ended) const
{
    Shape shape;
    const size_t avail = bytes.size() - at;
    if (avail < kAddressAndFunctionSize) {
        shape.match = ended ? Match::None : Match::NeedMore;
        return shape;
    }
    const uint8_t* f = bytes.data() + at;
    const uint8_t function = f[kFunctionAt];
    if (f[kSlaveAt] > kLastSlaveAddress || function == 0)
        return shape;

    Candidate candidates[2];
    size_t count = 0;
    bool lengthUnknown = false;
    if (KnownShape(function)) {
        const uint8_t* pdu = f + kFunctionAt;
        const size_t size = avail - kFunctionAt;
        const PduLength lengths[2] = {RequestPduLength(pdu, size), AnswerPduLength(pdu, size)};
        for (size_t k = 0; k < 2; ++k) {
            if (lengths[k].told == PduLength::Told::Known)
                candidates[count++] = {kRtuOverhead + lengths[k].bytes, k == 0};
            else if (lengths[k].told == PduLength::Told::NeedMore)
                lengthUnknown = true;
        }
    }
    const bool expectAnswer
        = !open.empty() && open[kSlaveAt] == f[kSlaveAt] && open[kFunctionAt] == (function & ~kExceptionFlag);
    if (count == 2 && candidates[0].request == expectAnswer)
        std::swap(candidates[0], candidates[1]);

    bool incomplete = lengthUnknown;
    for (size_t k = 0; k < count; ++k) {
        const Candidate& c = candidates[k];
        if (c.length > avail) {
            incomplete = true;
            continue;
        }
        const bool plausible = Plausible(f, c.length, c.request);
        if (!CrcHolds(f, c.length)) {
            if (plausible)
                shape.badCrcLengths[shape.badCrcCount++] = c.length;
            continue;
        }
        if (plausible) {
            shape.match = Match::Found;
            shape.length = c.length;
            shape.request = c.request;
            return shape;
        }
    }
    if (incomplete && !ended)
        shape.match = Match::NeedMore;
    return shape;
}

bool TRtuSplitter::Plausible(const uint8_t* f, size_t length, bool request) const
{
    const uint8_t function = f[kFunctionAt];
    if (!request && f[kSlaveAt] == kBroadcastAddress)
        return false;
    if ((function & kExceptionFlag) != 0)
        return IsModbusException(f[kExceptionCodeAt]) && (function & ~kExceptionFlag) != 0;
    if (IsRead(function)) {
        if (request)
            return QuantityFits(function, PduWord(f, kQuantityAt));
        const size_t count = f[kByteCountAt];
        return count > 0 && count <= kMaxReadDataBytes && (IsBitRead(function) || count % 2 == 0);
    }
    if (IsSingleWrite(function)) {
        if (!request)
            return AnswersOpen(f, length);
        const uint16_t value = PduWord(f, kSingleValueAt);
        return function != kWriteSingleCoil || value == kCoilOn || value == 0;
    }
    const uint16_t quantity = PduWord(f, kQuantityAt);
    if (!QuantityFits(function, quantity))
        return false;
    if (!request)
        return true;
    return f[kWriteByteCountAt] == WriteDataBytes(function, quantity);
}

bool TRtuSplitter::AnswersOpen(const uint8_t* f, size_t length) const
{
    const uint8_t function = f[kFunctionAt];
    if (open.empty() || open[kSlaveAt] != f[kSlaveAt] || open[kFunctionAt] != (function & ~kExceptionFlag))
        return false;
    if ((function & kExceptionFlag) != 0)
        return true;
    if (IsRead(function))
        return f[kByteCountAt] == ReadDataBytes(function, PduWord(open.data(), kQuantityAt));
    if (IsSingleWrite(function))
        return length == open.size() && std::equal(f, f + length, open.begin());
    return PduWord(f, kStartAt) == PduWord(open.data(), kStartAt)
        && PduWord(f, kQuantityAt) == PduWord(open.data(), kQuantityAt);
}

void TRtuSplitter::Process(bool ended)
{
    while (head < bytes.size()) {
        if (gapAt != kNoGap && (!ResolveGap(ended) || head >= bytes.size()))
            break;
        const size_t avail = bytes.size() - head;
        const Shape shape = TryAt(head, ended);
        if (shape.match == Match::Found) {
            Emit(shape.length, shape.request);
            continue;
        }
        if (shape.match == Match::NeedMore && Pending() < kMaxPending)
            break;

        const uint8_t* f = bytes.data() + head;
        if (avail > kFunctionAt && f[kSlaveAt] <= kLastSlaveAddress && !KnownShape(f[kFunctionAt])
            && f[kFunctionAt] != 0) {
            // A frame of unknown meaning: its CRC must hold and silence or a known frame must follow it.
            bool found = false;
            uint16_t crc = TCRC16::Step(TCRC16::Step(TCRC16::kInitial, f[kSlaveAt]), f[kFunctionAt]);
            for (size_t length = kMinFrame; length <= std::min<size_t>(avail, kMaxRtuFrameBytes);
                 crc = TCRC16::Step(crc, f[length - kCrcSize]), ++length) {
                if (f[length - kCrcSize] != (crc & 0xFF) || f[length - 1] != (crc >> 8))
                    continue;
                if (length == avail ? ended : TryAt(head + length, ended).match == Match::Found) {
                    EmitOther(RtuEventType::Unknown, length);
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            if (!ended && avail < kMaxRtuFrameBytes + kFixedFrame && Pending() < kMaxPending)
                break;
        }
        // A known shape whose CRC fails is one damaged frame when silence or a good frame follows it.
        size_t damaged = 0;
        bool wait = false;
        for (size_t k = 0; k < shape.badCrcCount && damaged == 0; ++k) {
            const size_t length = shape.badCrcLengths[k];
            const Match next
                = length == avail ? (ended ? Match::Found : Match::NeedMore) : TryAt(head + length, ended).match;
            if (next == Match::Found)
                damaged = length;
            wait = wait || next == Match::NeedMore;
        }
        if (damaged > 0) {
            EmitOther(RtuEventType::CrcError, damaged);
            continue;
        }
        if (wait && Pending() < kMaxPending)
            break;
        skippedUs = times[head];
        ++skipped;
        ++head;
    }
    if (ended)
        FlushSkipped();
    Compact();
}

void TRtuSplitter::FlushSkipped()
{
    if (skipped == 0)
        return;
    RtuEvent event;
    event.type = RtuEventType::Skipped;
    event.timeUs = skippedUs;
    event.skipped = skipped;
    counters.skippedBytes += skipped;
    skipped = 0;
    sink(event);
}

void TRtuSplitter::CloseOpen(int64_t timeUs)
{
    if (open.empty())
        return;
    RtuEvent event;
    event.type = RtuEventType::NoAnswer;
    event.timeUs = timeUs;
    event.slave = open[kSlaveAt];
    event.function = open[kFunctionAt];
    event.start = PduWord(open.data(), kStartAt);
    event.quantity = QuantityOf(open.data());
    event.bytes = open;
    ++counters.noAnswers;
    sink(event);
    open.clear();
}

void TRtuSplitter::Emit(size_t length, bool request)
{
    FlushSkipped();
    const uint8_t* f = bytes.data() + head;
    RtuEvent event;
    event.timeUs = times[head + length - 1];
    event.slave = f[kSlaveAt];
    event.function = f[kFunctionAt] & ~kExceptionFlag;
    event.bytes = std::span<const uint8_t>(f, length);
    std::vector<uint8_t> answered;
    if (request) {
        CloseOpen(event.timeUs);
        event.type = RtuEventType::Request;
        event.start = PduWord(f, kStartAt);
        event.quantity = QuantityOf(f);
        ++counters.requests;
        if (f[kSlaveAt] != kBroadcastAddress) {
            open.assign(f, f + length);
            openUs = event.timeUs;
        }
    } else {
        event.type = RtuEventType::Answer;
        if ((f[kFunctionAt] & kExceptionFlag) != 0) {
            event.exceptionCode = f[kExceptionCodeAt];
            ++counters.exceptions;
        }
        if (AnswersOpen(f, length)) {
            answered.swap(open);
            event.paired = true;
            event.responseUs = event.timeUs - openUs;
            event.start = PduWord(answered.data(), kStartAt);
            event.quantity = QuantityOf(answered.data());
            event.request = answered;
        } else if (IsSingleWrite(f[kFunctionAt]) || IsMultipleWrite(f[kFunctionAt])) {
            event.start = PduWord(f, kStartAt);
            event.quantity = QuantityOf(f);
        }
        ++counters.answers;
    }
    head += length;
    sink(event);
}

// A frame that is neither request nor answer: of unknown meaning (its CRC holds) or damaged.
void TRtuSplitter::EmitOther(RtuEventType type, size_t length)
{
    FlushSkipped();
    const uint8_t* f = bytes.data() + head;
    RtuEvent event;
    event.type = type;
    event.timeUs = times[head + length - 1];
    event.slave = f[kSlaveAt];
    event.function = type == RtuEventType::Unknown ? f[kFunctionAt] : f[kFunctionAt] & ~kExceptionFlag;
    event.bytes = std::span<const uint8_t>(f, length);
    ++(type == RtuEventType::Unknown ? counters.unknown : counters.crcErrors);
    head += length;
    sink(event);
}

void TRtuSplitter::Compact()
{
    if (head == 0)
        return;
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
    times.erase(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(head));
    if (gapAt != kNoGap)
        gapAt = gapAt > head ? gapAt - head : kNoGap;
    head = 0;
}
