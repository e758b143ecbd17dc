#pragma once
#include <cstdint>

#include "BusEngine.h"
#include "FakeTcpClient.h"
#include "Frames.h"
#include "LinkPort.h"

// The bus engine over a scripted link (the real TTcpPort on the fake client) and a clock the test moves.
struct BusFixture {
    FakeTcpClient client;
    TTcpPort port;
    int64_t now = 1000000;
    TBusEngine engine{port, [this] { return now; }};

    BusFixture() { port.Attach(&client); }
    // The unit's answer arrives on the line.
    void Answer(const ByteArray& frame) { client.arrived.insert(client.arrived.end(), frame.begin(), frame.end()); }
};
