#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeTcpClient.h"
#include "FrameObserver.h"
#include "Ftdi.h"
#include "Log.h"
#include "Paket.h"
#include "Register.h"

// The transaction engine as the link tests drive it: an adapter on `Driver` (the scripted fake or
// the real driver on a pseudo-terminal), the fake TCP client to attach, every log line kept, and
// a register handle on slave 2. `Base` is the gtest fixture (a parameterised one where needed).
template <typename Driver, typename Base = ::testing::Test> class EngineFixture : public Base {
protected:
    EngineFixture() { registers.SetSlaveAddress(2); }

    // Lets `observer` see every frame, stamped with `now`.
    void Observe(IFrameObserver& observer)
    {
        paket.SetFrameObserver(&observer, [this] { return now; });
    }

    int64_t now = 0;
    std::vector<std::string> lines;
    TLog log{[this](const std::string& line) { lines.push_back(line); }};
    Driver driver;
    TFtdi adapter{log, driver};
    TPaket paket{adapter};
    TRegister registers;
    FakeTcpClient client;
};
