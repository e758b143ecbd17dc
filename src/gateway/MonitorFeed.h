#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

// The bus bytes for the read-only monitor clients: one ring that every client reads at its own
// position, so the bus side copies each byte once however many clients listen, and a client that
// falls a whole ring behind is marked overrun (to be dropped) instead of holding the bus up.
class TMonitorFeed {
public:
    using ClientId = uint32_t;
    static constexpr std::size_t kDefaultCapacity = std::size_t{256} * 1024; // bytes a client may lag behind the bus

    explicit TMonitorFeed(std::size_t capacity = kDefaultCapacity);

    // A new client, which gets the bytes fed from now on.
    ClientId Add();
    void Remove(ClientId id);
    std::size_t Clients() const { return positions.size(); }

    // Bytes of the bus in bus order (both directions).
    void Feed(const uint8_t* data, std::size_t n);
    // The next of `id`'s bytes, at most `most`, in one piece (a wrap of the ring splits them across
    // two calls); empty when it is up to date, overrun or unknown.
    std::span<const uint8_t> Due(ClientId id, std::size_t most) const;
    // `n` of the bytes Due gave went out to `id`.
    void Sent(ClientId id, std::size_t n);
    // Bytes fed but not yet sent to `id` (0 for an unknown client).
    uint64_t Backlog(ClientId id) const;
    // Whether `id` has lost bytes by lagging more than the capacity behind: close it.
    bool Overrun(ClientId id) const;

private:
    std::vector<uint8_t> ring;
    uint64_t head = 0; // bytes fed since the start
    std::map<ClientId, uint64_t> positions; // the next byte each client is due
    ClientId nextId = 1;
};
