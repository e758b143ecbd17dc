#include "RtuSplitter.h"

#include <algorithm>

#include "Crc16.h"

namespace {

constexpr uint8_t kReadCoils = 1;
constexpr uint8_t kReadDiscreteInputs = 2;
constexpr uint8_t kReadHolding = 3;
constexpr uint8_t kReadInput = 4;
constexpr uint8_t kWriteSingleCoil = 5;
constexpr uint8_t kWriteSingleRegister = 6;
constexpr uint8_t kWriteMultipleCoils = 15;
constexpr uint8_t kWriteMultiple = 16;
constexpr uint8_t kExceptionBit = 0x80;

constexpr uint8_t kBroadcast = 0;
constexpr uint8_t kLastSlave = 247;
constexpr size_t kMinFrame = 4; // slave, function, CRC
constexpr size_t kMaxFrame = 256;
constexpr size_t kFixedFrame = 8; // read request, single write, write-multiple answer
constexpr size_t kExceptionFrame = 5;
constexpr size_t kReadAnswerOverhead = 5; // slave, function, byte count, CRC
constexpr size_t kWriteRequestOverhead = 9; // slave, function, start, quantity, byte count, CRC
constexpr size_t kByteCountAt = 2; // read answer
constexpr size_t kWriteByteCountAt = 6; // write-multiple request
constexpr size_t kSlice = 256; // bytes taken in at once, which bounds what is held
constexpr uint16_t kMaxReadRegisters = 125;
constexpr uint16_t kMaxReadBits = 2000;
constexpr uint16_t kMaxWriteRegisters = 123;
constexpr uint16_t kMaxWriteBits = 1968;
constexpr uint16_t kCoilOn = 0xFF00;

constexpr uint16_t kCrcStart = 0xFFFF;
constexpr uint16_t kCrcPolynomial = 0xA001;

uint16_t CrcStep(uint16_t crc, uint8_t byte)
{
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ kCrcPolynomial) : static_cast<uint16_t>(crc >> 1);
    return crc;
}

uint16_t Word(const uint8_t* f, size_t at)
{
    return static_cast<uint16_t>(f[at] << 8 | f[at + 1]);
}

bool CrcHolds(const uint8_t* f, size_t length)
{
    const uint16_t crc = TCRC16::Compute(f, length - 2);
    return f[length - 2] == (crc & 0xFF) && f[length - 1] == (crc >> 8);
}

bool IsRead(uint8_t function)
{
    return function >= kReadCoils && function <= kReadInput;
}

bool IsBitRead(uint8_t function)
{
    return function == kReadCoils || function == kReadDiscreteInputs;
}

bool IsSingleWrite(uint8_t function)
{
    return function == kWriteSingleCoil || function == kWriteSingleRegister;
}

bool IsMultipleWrite(uint8_t function)
{
    return function == kWriteMultipleCoils || function == kWriteMultiple;
}

bool KnownShape(uint8_t function)
{
    return IsRead(function) || IsSingleWrite(function) || IsMultipleWrite(function) || (function & kExceptionBit) != 0;
}

// The exception codes the protocol defines; others are taken for noise.
bool KnownException(uint8_t code)
{
    constexpr uint8_t kMemoryParityError = 8;
    constexpr uint8_t kGatewayPathUnavailable = 10;
    constexpr uint8_t kGatewayTargetFailed = 11;
    constexpr uint8_t kDeviceBusy = 6;
    return (code >= 1 && code <= kDeviceBusy) || code == kMemoryParityError || code == kGatewayPathUnavailable
        || code == kGatewayTargetFailed;
}

// Data bytes of an answer to a read of `quantity` items.
size_t ReadBytes(uint8_t function, uint16_t quantity)
{
    return IsBitRead(function) ? (quantity + 7u) / 8u : 2u * quantity;
}

bool QuantityFits(uint8_t function, uint16_t quantity)
{
    if (quantity == 0)
        return false;
    switch (function) {
    case kReadCoils:
    case kReadDiscreteInputs:
        return quantity <= kMaxReadBits;
    case kReadHolding:
    case kReadInput:
        return quantity <= kMaxReadRegisters;
    case kWriteMultipleCoils:
        return quantity <= kMaxWriteBits;
    case kWriteMultiple:
        return quantity <= kMaxWriteRegisters;
    default:
        return false;
    }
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
    if (avail < 2) {
        shape.match = ended ? Match::None : Match::NeedMore;
        return shape;
    }
    const uint8_t* f = bytes.data() + at;
    const uint8_t function = f[1];
    if (f[0] > kLastSlave || function == 0)
        return shape;

    Candidate candidates[2];
    size_t count = 0;
    bool lengthUnknown = false;
    if ((function & kExceptionBit) != 0) {
        candidates[count++] = {kExceptionFrame, false};
    } else if (IsRead(function)) {
        candidates[count++] = {kFixedFrame, true};
        if (avail > kByteCountAt)
            candidates[count++] = {kReadAnswerOverhead + f[kByteCountAt], false};
        else
            lengthUnknown = true;
    } else if (IsSingleWrite(function)) {
        candidates[count++] = {kFixedFrame, true};
        candidates[count++] = {kFixedFrame, false};
    } else if (IsMultipleWrite(function)) {
        candidates[count++] = {kFixedFrame, false};
        if (avail > kWriteByteCountAt)
            candidates[count++] = {kWriteRequestOverhead + f[kWriteByteCountAt], true};
        else
            lengthUnknown = true;
    }
    const bool expectAnswer = !open.empty() && open[0] == f[0] && open[1] == (function & ~kExceptionBit);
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
    const uint8_t function = f[1];
    if (!request && f[0] == kBroadcast)
        return false;
    if ((function & kExceptionBit) != 0)
        return KnownException(f[2]) && (function & ~kExceptionBit) != 0;
    if (IsRead(function)) {
        if (request)
            return QuantityFits(function, Word(f, 4));
        const size_t count = f[kByteCountAt];
        return count > 0 && count <= kMaxFrame - 6 && (IsBitRead(function) || count % 2 == 0);
    }
    if (IsSingleWrite(function)) {
        if (!request)
            return AnswersOpen(f, length);
        return function != kWriteSingleCoil || Word(f, 4) == kCoilOn || Word(f, 4) == 0;
    }
    const uint16_t quantity = Word(f, 4);
    if (!QuantityFits(function, quantity))
        return false;
    if (!request)
        return true;
    const size_t count = f[kWriteByteCountAt];
    return count == (function == kWriteMultiple ? 2u * quantity : (quantity + 7u) / 8u);
}

bool TRtuSplitter::AnswersOpen(const uint8_t* f, size_t length) const
{
    const uint8_t function = f[1];
    if (open.empty() || open[0] != f[0] || open[1] != (function & ~kExceptionBit))
        return false;
    if ((function & kExceptionBit) != 0)
        return true;
    if (IsRead(function))
        return f[kByteCountAt] == ReadBytes(function, Word(open.data(), 4));
    if (IsSingleWrite(function))
        return length == open.size() && std::equal(f, f + length, open.begin());
    return Word(f, 2) == Word(open.data(), 2) && Word(f, 4) == Word(open.data(), 4);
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
        if (avail >= 2 && f[0] <= kLastSlave && !KnownShape(f[1]) && f[1] != 0) {
            // A frame of unknown meaning: its CRC must hold and silence or a known frame must follow it.
            bool found = false;
            uint16_t crc = kCrcStart;
            crc = CrcStep(CrcStep(crc, f[0]), f[1]);
            for (size_t length = kMinFrame; length <= std::min(avail, kMaxFrame);
                 crc = CrcStep(crc, f[length - 2]), ++length) {
                if (f[length - 2] != (crc & 0xFF) || f[length - 1] != (crc >> 8))
                    continue;
                if (length == avail ? ended : TryAt(head + length, ended).match == Match::Found) {
                    EmitOther(RtuEventType::Unknown, length);
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            if (!ended && avail < kMaxFrame + kFixedFrame && Pending() < kMaxPending)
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
    event.slave = open[0];
    event.function = open[1];
    event.start = Word(open.data(), 2);
    event.quantity = IsSingleWrite(open[1]) ? 1 : Word(open.data(), 4);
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
    event.slave = f[0];
    event.function = f[1] & ~kExceptionBit;
    event.bytes = std::span<const uint8_t>(f, length);
    std::vector<uint8_t> answered;
    if (request) {
        CloseOpen(event.timeUs);
        event.type = RtuEventType::Request;
        event.start = Word(f, 2);
        event.quantity = IsSingleWrite(f[1]) ? 1 : Word(f, 4);
        ++counters.requests;
        if (f[0] != kBroadcast) {
            open.assign(f, f + length);
            openUs = event.timeUs;
        }
    } else {
        event.type = RtuEventType::Answer;
        if ((f[1] & kExceptionBit) != 0) {
            event.exceptionCode = f[2];
            ++counters.exceptions;
        }
        if (AnswersOpen(f, length)) {
            answered.swap(open);
            event.paired = true;
            event.responseUs = event.timeUs - openUs;
            event.start = Word(answered.data(), 2);
            event.quantity = IsSingleWrite(answered[1]) ? 1 : Word(answered.data(), 4);
            event.request = answered;
        } else if (IsSingleWrite(f[1]) || IsMultipleWrite(f[1])) {
            event.start = Word(f, 2);
            event.quantity = IsSingleWrite(f[1]) ? 1 : Word(f, 4);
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
    event.slave = f[0];
    event.function = type == RtuEventType::Unknown ? f[1] : f[1] & ~kExceptionBit;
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
