#include "Gateway.h"

#include "ModbusPdu.h"

namespace {

constexpr const char* kOutcomeOk = "ok";
constexpr const char* kOutcomeTimeout = "timeout";
constexpr const char* kOutcomeClientGone = "client gone";
constexpr size_t kPriorities = 3;

std::string Refused(const std::string& reason)
{
    return "refused: " + reason;
}

bool IsWriteFunction(uint8_t function)
{
    return TAudit::Audited(function);
}

} // namespace

TGateway::TGateway(TBusEngine& bus, TAudit& audit, const GatewayLimits& limits)
    : bus(bus)
    , audit(audit)
    , limits(limits)
    , waits(limits.maxWaitMs)
{
    bus.onLateAnswer = [this](uint8_t unit, int64_t answerUs) { waits.Answered(unit, answerUs); };
}

TGateway::ConnectionId TGateway::Open(std::string client, const ClientGrant& grant, Reply reply)
{
    const ConnectionId id = nextId++;
    connections.emplace(id, Connection{std::move(client), grant, std::move(reply), {}});
    return id;
}

void TGateway::Close(ConnectionId id)
{
    const auto found = connections.find(id);
    if (found == connections.end())
        return;
    for (const Entry& entry : found->second.entries) {
        if (entry.state == State::Pending && !entry.request.pdu.empty() && IsWriteFunction(entry.request.pdu[0]))
            audit.Record(found->second.client, found->second.grant.role, entry.request.unit, entry.request.pdu,
                kOutcomeClientGone, true);
    }
    connections.erase(found);
}

size_t TGateway::Queued(ConnectionId id) const
{
    const auto found = connections.find(id);
    return found == connections.end() ? 0 : found->second.entries.size();
}

void TGateway::Submit(ConnectionId id, const MbapRequest& request)
{
    const auto found = connections.find(id);
    if (found == connections.end())
        return;
    Connection& connection = found->second;
    const ByteArray& pdu = request.pdu;
    const uint8_t function = pdu.empty() ? 0 : pdu[0];
    if (connection.entries.size() >= limits.queue) {
        // Answered at once, out of turn: holding it would grow the queue it refuses to grow.
        audit.Record(connection.client, connection.grant.role, request.unit, pdu,
            TAudit::ExceptionOutcome(kServerDeviceBusy), true);
        if (connection.reply)
            connection.reply(request.transaction, request.unit, ExceptionPdu(function, kServerDeviceBusy));
        return;
    }
    const PduLength length = RequestPduLength(pdu.data(), pdu.size());
    if (pdu.empty() || length.told == PduLength::Told::None)
        return; // another function: gone by silence
    connection.entries.push_back(Entry{request, State::Pending, true, {}, 0});
    Entry& entry = connection.entries.back();
    std::string reason;
    if (length.told != PduLength::Told::Known || length.bytes != pdu.size()) {
        Finish(connection, entry, ExceptionPdu(function, kIllegalDataValue), Refused("malformed request"), true);
    } else if (request.unit == kBroadcastAddress && (!limits.broadcast || !IsWriteFunction(function))) {
        entry.answered = false;
        Finish(connection, entry, {}, Refused("broadcast not allowed"), true);
    } else if (request.unit > kLastSlaveAddress) {
        Finish(connection, entry, ExceptionPdu(function, kGatewayPathUnavailable), Refused("no such unit"), true);
    } else if (!TAccessPolicy::Permits(connection.grant.role, pdu, reason)) {
        Finish(connection, entry, ExceptionPdu(function, kIllegalFunction), Refused(reason), true);
    } else if (!linkUp) {
        Finish(connection, entry, ExceptionPdu(function, kGatewayPathUnavailable),
            TAudit::ExceptionOutcome(kGatewayPathUnavailable), false);
    } else {
        entry.answered = request.unit != kBroadcastAddress;
        entry.retriesLeft = IsRead(function) ? limits.readRetries : 0;
    }
    Flush(connection);
    Poll();
}

void TGateway::Finish(Connection& connection, Entry& entry, ByteArray answer, const std::string& outcome, bool refused)
{
    entry.state = State::Done;
    entry.answer = std::move(answer);
    audit.Record(connection.client, connection.grant.role, entry.request.unit, entry.request.pdu, outcome, refused);
}

void TGateway::Flush(Connection& connection)
{
    while (!connection.entries.empty() && connection.entries.front().state == State::Done) {
        const Entry& entry = connection.entries.front();
        if (entry.answered && connection.reply)
            connection.reply(entry.request.transaction, entry.request.unit, entry.answer);
        connection.entries.pop_front();
    }
}

TGateway::Entry* TGateway::OnBusEntry(Connection& connection)
{
    for (Entry& entry : connection.entries) {
        if (entry.state == State::OnBus)
            return &entry;
    }
    return nullptr;
}

TGateway::Entry* TGateway::PendingEntry(Connection& connection)
{
    for (Entry& entry : connection.entries) {
        if (entry.state == State::Pending)
            return &entry;
    }
    return nullptr;
}

void TGateway::Poll()
{
    if (current) {
        BusOutcome outcome;
        if (!bus.Poll(outcome))
            return;
        Ended(outcome);
    } else {
        bus.PollIdle();
    }
    while (!current && StartNext()) {
        BusOutcome outcome;
        if (!bus.Poll(outcome))
            return;
        Ended(outcome);
    }
}

// The next request: the highest priority with one waiting, and within it the connection after
// the one served last.
bool TGateway::StartNext()
{
    if (!linkUp)
        return false;
    for (size_t priority = 0; priority < kPriorities; ++priority) {
        Connection* chosen = nullptr;
        ConnectionId chosenId = 0;
        auto consider = [&](auto from, auto to) {
            for (auto it = from; it != to && chosen == nullptr; ++it) {
                if (static_cast<size_t>(it->second.grant.priority) == priority && PendingEntry(it->second) != nullptr) {
                    chosen = &it->second;
                    chosenId = it->first;
                }
            }
        };
        const auto after = connections.upper_bound(lastServed[priority]);
        consider(after, connections.end());
        consider(connections.begin(), after);
        if (chosen == nullptr)
            continue;
        Entry& entry = *PendingEntry(*chosen);
        lastServed[priority] = chosenId;
        const uint8_t function = entry.request.pdu[0];
        if (!bus.Start(entry.request.unit, entry.request.pdu, waits.WaitUs(entry.request.unit, function)))
            return false;
        entry.state = State::OnBus;
        current = Transaction{chosenId, entry.request.unit, entry.request.pdu, chosen->client, chosen->grant.role};
        return true;
    }
    return false;
}

void TGateway::Ended(const BusOutcome& outcome)
{
    const Transaction done = *current;
    current.reset();
    if (outcome.kind == BusOutcome::Kind::Answer)
        waits.Answered(done.unit, outcome.answerUs);
    const auto found = connections.find(done.owner);
    Entry* entry = found == connections.end() ? nullptr : OnBusEntry(found->second);
    const uint8_t function = done.pdu[0];
    const bool retry = (outcome.kind == BusOutcome::Kind::Silent || outcome.kind == BusOutcome::Kind::Garbage)
        && entry != nullptr && entry->retriesLeft > 0;
    if (retry) {
        --entry->retriesLeft;
        entry->state = State::Pending;
    } else if (entry == nullptr) {
        if (IsWriteFunction(function))
            audit.Record(done.client, done.role, done.unit, done.pdu, kOutcomeClientGone, true);
    } else {
        switch (outcome.kind) {
        case BusOutcome::Kind::Answer: {
            const bool exception = (outcome.pdu[0] & kExceptionFlag) != 0 && outcome.pdu.size() >= kExceptionPduSize;
            Finish(found->second, *entry, outcome.pdu,
                exception ? TAudit::ExceptionOutcome(outcome.pdu[1]) : std::string(kOutcomeOk), false);
            break;
        }
        case BusOutcome::Kind::Sent:
            Finish(found->second, *entry, {}, kOutcomeOk, false);
            break;
        case BusOutcome::Kind::Silent:
            Finish(found->second, *entry, ExceptionPdu(function, kGatewayTargetFailed), kOutcomeTimeout, false);
            break;
        case BusOutcome::Kind::Garbage:
        case BusOutcome::Kind::LinkDown:
            Finish(found->second, *entry, ExceptionPdu(function, kGatewayTargetFailed),
                TAudit::ExceptionOutcome(kGatewayTargetFailed), false);
            break;
        }
        Flush(found->second);
    }
    if (outcome.kind == BusOutcome::Kind::LinkDown) {
        SetLinkUp(false);
        if (onLinkDown)
            onLinkDown();
    }
}

void TGateway::SetLinkUp(bool up)
{
    linkUp = up;
    if (up)
        return;
    for (auto& [id, connection] : connections) {
        for (Entry& entry : connection.entries) {
            if (entry.state == State::Pending)
                Finish(connection, entry, ExceptionPdu(entry.request.pdu[0], kGatewayPathUnavailable),
                    TAudit::ExceptionOutcome(kGatewayPathUnavailable), false);
        }
        Flush(connection);
    }
}
