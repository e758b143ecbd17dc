#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "RtuSplitter.h"

// Watches the bytes on an RTU line while the program is master: what it writes and what it
// receives. A valid request it did not send means a second master talks on the bus; the
// warning (one line in the chosen language) is given once until Reset, as each new connection calls it.
class TForeignMasterWatch {
public:
    using Warning = std::function<void(const std::string& line)>;

    explicit TForeignMasterWatch(Warning warning);

    void OnBytes(const uint8_t* data, size_t n, bool outgoing, int64_t timeUs);
    void Reset();
    bool Warned() const { return warned; }
    uint64_t ForeignRequests() const { return foreign; }

private:
    void OnEvent(const RtuEvent& event);

    Warning warning;
    TRtuSplitter splitter;
    std::deque<std::vector<uint8_t>> sent; // our last requests: an adapter may hear its own
    bool warned = false;
    uint64_t foreign = 0;
    bool afterGarbage = false; // the last event was skipped bytes, which ended at garbageUs
    int64_t garbageUs = 0;
};
