#pragma once
#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

class QCommandLineParser;
class TSession;
struct SettingsPlan;

// Writes a plan's changed settings for kmm set and kmm restore through the window's jobs, reads
// them back and compares; the link options tell where the controller answers after an RS485 save.
class TSettingsWriter {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    TSettingsWriter(const QCommandLineParser& options, TSession& session);
    // Shows what the plan would write: one line per changed setting (key, before -> after, with
    // their texts), or with --json the result's "changes" (key, before, after and their texts).
    // Gives the number of changed settings.
    static int ShowPlan(const SettingsPlan& plan, bool basic);
    // The exit code (KmmExit): done, a device error, or read-back differs, after its messages.
    int WriteAndVerify(const SettingsPlan& plan);

    // Called once the controller confirmed every write of the plan, before the read-back: the
    // time of the last confirmation (milliseconds since the epoch) and the slave written to.
    std::function<void(int64_t timeMs, uint8_t slave)> onWritten;

private:
    // After a write broke off: which of the changed settings `wanted` the controller has (read back where it still
    // answers, otherwise as far as its answers confirmed the writes) and which not; exit 1.
    int ReportPartialWrite(
        const std::map<std::string, uint32_t>& wanted, const std::set<int>& confirmed, const QString& failure);
    // The new address after an RS485 save, and over a serial line the advice when the line
    // settings changed; `advice` empty when a read-back can reach the controller.
    void NewLine(const std::map<std::string, uint32_t>& wanted, uint8_t& address, QString& advice) const;

    const QCommandLineParser& options;
    TSession& session;
};
