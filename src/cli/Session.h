#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JobCode.h"
#include "Register.h"

class TForeignMasterWatch;
class TFtdi;
class TLog;
class TManager;
class TQtSerialDriver;
class TQtTcpClient;
class TUpdate;

// One controller behind one link, for kmm: the window's device logic without the window. The
// same 10 ms precise tick drives TManager::Tick; the commands wait for their job chains by
// running the event loop until the chain ends or a time-out passes.
class TSession {
public:
    TSession();
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Opens the link; false with a German reason (one line).
    bool OpenTcp(const QString& host, uint16_t port, QString& reason);
    bool OpenSerial(const QString& port, int baudIndex, int parityIndex, QString& reason);
    // The adapter list of the window: what opens each port, and what it is.
    void ListPorts(std::vector<std::string>& ports, std::vector<std::string>& details);

    // Connects to `slave` and reads identity, status and the extended block; false with the reason.
    bool Connect(uint8_t slave, QString& reason);
    // Runs `job` and its successors until the chain ends; false with the reason when the
    // controller did not answer or the chain did not end within `timeoutMs`.
    bool RunJob(JobCode job, int timeoutMs, QString& reason);
    // Probes slaves 2 to 99; `found` is called for each that answers, `progress` after each tick.
    bool Scan(const std::function<void(int)>& found, const std::function<void(int, int)>& progress, QString& reason);
    // Sends the loaded image, starts the firmware and reads the controller again.
    bool Update(TUpdate& image, int timeoutMs, QString& reason);

    TRegister& Registers() { return registers; }
    bool IsBasic() const { return registers.IsBasic(); }
    bool IsBootloader() const { return registers.IsBootloaderMode(); }
    uint8_t Slave() const;

private:
    bool RunUntil(const std::function<bool()>& done, int timeoutMs, QString& reason);
    QString FailureSince(size_t lines) const;

    std::vector<std::string> logLines;
    std::unique_ptr<TLog> log;
    std::unique_ptr<TQtSerialDriver> driver;
    std::unique_ptr<TQtTcpClient> tcp;
    std::unique_ptr<TFtdi> adapter;
    std::unique_ptr<TForeignMasterWatch> foreignWatch; // warns on stderr when a second master talks
    TRegister registers;
    std::unique_ptr<TManager> manager;
    std::string tickError;
    std::function<void(int)> onFound;
    bool tcpOpen = false;
};
