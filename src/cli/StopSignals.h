#pragma once
#include <csignal>

// SIGINT and SIGTERM ask a long-running command (listen, watch) to end cleanly while an object of
// this class lives; the handlers in place before come back when it goes.
class TStopSignals {
public:
    TStopSignals();
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    static bool Requested();

private:
    using Handler = void (*)(int);
    Handler previousInt;
    Handler previousTerm;
};
