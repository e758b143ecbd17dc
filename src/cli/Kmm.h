#pragma once
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <set>
#include <string>

class TSession;
struct SettingsPlan;
class QCommandLineParser;

// The kmm program: one command against one controller. Run returns the exit code: 0 done,
// 1 link or device error, 2 usage or file error, 3 read-back differs. Results go to stdout,
// messages (one line each, German unless --lang or KMM_LANG
// chose English) to stderr.
class TKmm {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    static constexpr int kDone = 0;
    static constexpr int kDeviceError = 1;
    static constexpr int kUsageError = 2;
    static constexpr int kReadBackDiffers = 3;

    // `arguments` without the program name.
    int Run(const QStringList& arguments);

private:
    struct Command;
    static const Command kCommandTable[];
    static const Command* FindCommand(const QString& name);
    static QString GeneralHelp();

    int Ports();
    int Scan();
    int Read();
    int Set();
    int Backup();
    int Restore();
    int ResetFault();
    int Update();
    int Watch();
    int Listen();

    // Each gives kDone when it worked, otherwise the exit code after its message.
    int OpenLink();
    int ApplyPacing();
    int ConnectDevice();
    int CheckFirmware();
    // Checks KEY=VALUE arguments against the catalog before anything is sent.
    int ParseAssignments(std::map<std::string, QString>& assignments);
    // Writes the plan's changed settings through the window's jobs, reads back and compares.
    int WriteAndVerify(const SettingsPlan& plan);
    // After a write broke off: which of the changed settings `wanted` the controller has (read back where it still
    // answers, otherwise as far as its answers confirmed the writes) and which not; exit 1.
    int ReportPartialWrite(
        const std::map<std::string, uint32_t>& wanted, const std::set<int>& confirmed, const QString& failure);
    // The new address after an RS485 save, and over a serial line the advice when the line
    // settings changed; `advice` empty when a read-back can reach the controller.
    void NewLine(const std::map<std::string, uint32_t>& wanted, uint8_t& address, QString& advice) const;
    int Fail(int code, const QString& message);

    QString command;
    QCommandLineParser* parser = nullptr;
    TSession* session = nullptr;
};
