#pragma once

class QCommandLineParser;
class TSession;

// What a command runs with: its parsed options and, where its row asks for one, the session.
struct KmmCall {
    const QCommandLineParser& options;
    TSession* session; // nullptr for a command without a session
};
