#pragma once
#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JobCode.h"
#include "Paket.h"
#include "Register.h"

class TDeviceStack;
class TFtdi;
class TLog;
class TManager;
class TQtSerialDriver;
class TQtTcpClient;
class TRoleRefusals;
struct TTlsSettings;
class TUpdate;
struct UpdateRetry;

// One controller behind one link, for kmm: the window's device logic without the window. By
// default the engine is paced by the wire: TManager::Tick runs as bytes arrive and on a 1 ms
// timer, and an answer ends when it is whole. With tick pacing the window's 10 ms precise tick
// drives it instead. The commands wait for their job chains by running the event loop until
// the chain ends or a time-out passes.
class TSession {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // How long a command waits for a write job's chain and the read-back after it (ms).
    static constexpr int kWriteTimeoutMs = 5000;

    TSession();
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Before the link opens: wire or tick pacing, the answer time-out and the time-out of a silent
    // address in the scan, in ms (0: the window's for each transaction), and the pause between
    // the end of one transaction and the next request.
    void SetPacing(bool byWire, uint32_t timeoutMs, uint32_t scanTimeoutMs, uint32_t delayMs = 0);

    // Opens the link; false with a reason (one line, in the chosen language). Over TCP the
    // framing is Modbus TCP's, or RTU frames for a serial device server.
    bool OpenTcp(const QString& host, uint16_t port, TcpFraming framing, QString& reason);
    bool OpenSerial(const QString& port, int baudIndex, int parityIndex, QString& reason);
    // Before OpenTcp: connect with TLS (Modbus/TCP Security); the role refusing a request then
    // reads as such, for TLS does not show which role the server granted.
    void UseTls(const TTlsSettings& settings);
    // The adapter list of the window: what opens each port, and what it is.
    void ListPorts(std::vector<std::string>& ports, std::vector<std::string>& details);

    // Connects to `slave` and reads identity, status and the extended block; false with the reason.
    bool Connect(uint8_t slave, QString& reason);
    // Runs `job` and its successors until the chain ends; false with the reason when the
    // controller did not answer or the chain did not end within `timeoutMs`.
    bool RunJob(JobCode job, int timeoutMs, QString& reason);
    // The last job of the chain RunJob ran: after a failure, the one that failed.
    JobCode LastJob() const { return lastJob; }
    // Probes slaves 2 to 99; `found` is called for each that answers, `progress` after each tick.
    bool Scan(const std::function<void(int)>& found, const std::function<void(int, int)>& progress, QString& reason);
    // Sends the loaded image, starts the firmware and reads the controller again.
    bool Update(TUpdate& image, int64_t timeoutMs, QString& reason);
    // Lets a firmware update try failed steps again, `budget` times in all; `onRetry` hears of each.
    // A dropped link is opened again before a retry.
    void SetUpdateRetries(int budget, std::function<void(const UpdateRetry&)> onRetry);
    int RetriesUsed() const;

    // Closes the link so that it can be opened again after it broke.
    void CloseLink();
    // Whether the link is still open (a TCP connection the peer closed is not).
    bool LinkOpen() const;
    TManager& Manager() { return *manager; }

    TRegister& Registers() { return registers; }
    bool IsBasic() const { return registers.IsBasic(); }
    bool IsBootloader() const { return registers.IsBootloaderMode(); }
    uint8_t Slave() const;

private:
    bool RunUntil(const std::function<bool()>& done, int timeoutMs, QString& reason);
    // The first failure since the manager's ClearFailure, as the log line says it; empty for none.
    QString Failure() const;
    void Relink(bool answered);

    std::unique_ptr<TLog> log;
    std::unique_ptr<TDeviceStack> devices; // its foreign-master tap warns on stderr when a second master talks
    TQtSerialDriver* driver;
    TQtTcpClient* tcp;
    TFtdi* adapter;
    std::unique_ptr<TRoleRefusals> roleRefusals; // over TLS only
    TRegister registers;
    std::unique_ptr<TManager> manager;
    std::string tickError;
    std::function<void(int)> onFound;
    bool tcpOpen = false;
    PaketPacing pacing{true, 0, 0, 0};
    uint32_t scanTimeoutMs = 0;
    std::string tcpHost;
    uint16_t tcpPort = 0;
    std::string serialPort;
    int serialBaud = 0;
    int serialParity = 0;
    bool toleratesTickErrors = false;
    JobCode lastJob = JobCode::NoJob;
};
