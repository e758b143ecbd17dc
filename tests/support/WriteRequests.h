#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// What the tests count as "a write": any request whose function is not one of Modbus's reads.
// A function the tests do not know counts as a write, so a new way of changing a controller
// cannot slip past a test that expects none.
inline bool IsWriteFunction(uint8_t function)
{
    // Coils, discrete inputs, holding and input registers, exception status, the comm event
    // counter and log, report server id, file record, FIFO queue, device identification.
    static constexpr uint8_t kReads[] = {1, 2, 3, 4, 7, 11, 12, 17, 20, 24, 43};
    for (const uint8_t read : kReads) {
        if (function == read)
            return false;
    }
    return true;
}

// The writes among `requests` from index `from` on; `Request` has a `function` member.
template <class Request> std::vector<Request> WritesAmong(const std::vector<Request>& requests, size_t from = 0)
{
    std::vector<Request> writes;
    for (size_t i = from; i < requests.size(); ++i) {
        if (IsWriteFunction(requests[i].function))
            writes.push_back(requests[i]);
    }
    return writes;
}
