#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "AccessPolicy.h"
#include "Audit.h"
#include "BusEngine.h"
#include "MbapReader.h"
#include "UnitWaits.h"

// How the gateway treats requests: queue bound, retries, broadcasts, the answer waits' bound.
struct GatewayLimits {
    uint32_t queue = 16;
    uint32_t readRetries = 0;
    bool broadcast = false;
    uint32_t maxWaitMs = 1000;
};

// The gateway's scheduler: every client connection queues requests, which go on the bus one at a
// time, the connections taken in turn (higher priority first), and are answered in the order they
// came. Requests the gateway can judge itself (role, unit, a full queue, the bus down) get their
// exception without touching the bus. No Qt and no sockets: the caller hands in bytes and sends
// what `Reply` gets.
class TGateway {
public:
    using ConnectionId = uint64_t;
    using Reply = std::function<void(uint16_t transaction, uint8_t unit, const ByteArray& pdu)>;

    TGateway(TBusEngine& bus, TAudit& audit, const GatewayLimits& limits);

    ConnectionId Open(std::string client, const ClientGrant& grant, Reply reply);
    // The client went away: its queued requests are dropped, and so is the answer to one on the bus.
    void Close(ConnectionId id);
    void Submit(ConnectionId id, const MbapRequest& request);
    // Moves the bus on: polls the transaction on it, or starts the next request.
    void Poll();
    // When Poll should run next at the latest (0: only when something arrives).
    int64_t WakeAtUs() const { return bus.WakeAtUs(); }

    // The link: while it is down every request is answered 0x0A at once; `onLinkDown` hears when
    // the bus engine found it gone.
    void SetLinkUp(bool up);
    bool LinkUp() const { return linkUp; }
    std::function<void()> onLinkDown;

    size_t Connections() const { return connections.size(); }
    size_t Queued(ConnectionId id) const;
    // Requests of all connections that wait for the bus.
    size_t Waiting() const;
    const TUnitWaits& Waits() const { return waits; }

private:
    enum class State : uint8_t { Pending, OnBus, Done };
    struct Entry {
        MbapRequest request;
        State state = State::Pending;
        bool answered = true; // false: silence (a broadcast)
        ByteArray answer;
        uint32_t retriesLeft = 0;
    };
    struct Connection {
        std::string client;
        ClientGrant grant;
        Reply reply;
        std::deque<Entry> entries;
    };
    struct Transaction {
        ConnectionId owner = 0;
        uint8_t unit = 0;
        ByteArray pdu;
        std::string client;
        ClientGrant grant;
    };

    void Finish(Connection& connection, Entry& entry, ByteArray answer, const std::string& outcome, bool refused);
    void Flush(Connection& connection);
    bool StartNext();
    void Ended(const BusOutcome& outcome);
    static Entry* OnBusEntry(Connection& connection);
    static Entry* PendingEntry(Connection& connection);

    TBusEngine& bus;
    TAudit& audit;
    GatewayLimits limits;
    TUnitWaits waits;
    std::map<ConnectionId, Connection> connections;
    ConnectionId nextId = 1;
    std::optional<Transaction> current;
    std::array<ConnectionId, 3> lastServed{}; // per priority, for the round robin
    bool linkUp = true;
};
