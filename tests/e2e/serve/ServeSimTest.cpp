// kmm serve as a process between Modbus TCP clients (kmm, bare messages) and the simulator on a
// pseudo-terminal: what reaches the bus, what each client gets back, and what the audit says.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <algorithm>

#include "FirmwareImage.h"
#include "KmmProcess.h"
#include "QtApplication.h"
#include "Register.h"
#include "ServeProcess.h"
#include "SimHarness.h"
#include "WriteRequests.h"

namespace {

QStringList AuditLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray Pdu(std::initializer_list<int> bytes)
{
    QByteArray pdu;
    for (const int b : bytes)
        pdu.append(static_cast<char>(b));
    return pdu;
}

QByteArray WriteRegisterPdu(uint16_t address, uint16_t value)
{
    return Pdu({6, address >> 8, address & 0xFF, value >> 8, value & 0xFF});
}

const QByteArray kReadIdentity = Pdu({3, 0, 1, 0, 12});

class ServeSimTest : public testing::Test {
protected:
    void StartAll(const QStringList& serveOptions, const QStringList& simOptions = {})
    {
        QString error;
        ASSERT_TRUE(sim.Start(TSimHarness::Link::Rtu, QStringList{"--slave", "2", "--slave", "17"} + simOptions, error))
            << error.toStdString();
        ASSERT_TRUE(serve.Start(sim, serveOptions, error)) << error.toStdString();
    }
    QStringList Tcp(const QStringList& command) const { return serve.KmmTcp() + command; }

    TSimHarness sim;
    TServeProcess serve;
};

TEST_F(ServeSimTest, KmmScansReadsSetsAndUpdatesThroughTheGatewayAndEveryWriteIsAudited)
{
    TSimHarness probe; // a folder that outlives the simulator's start
    const QString received = probe.FilePath("received.bin");
    const QString audit = probe.FilePath("audit.log");
    ASSERT_NO_FATAL_FAILURE(StartAll({"--audit", audit}, {"--image-out", received}));

    const KmmRun scan = Kmm(Tcp({"scan"}), 120000);
    ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    EXPECT_EQ(scan.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), (QStringList{"2", "17"}))
        << scan.out.toStdString();

    const KmmRun read = Kmm(Tcp({"read", "--unit", "17", "--csv"}));
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.contains("EVA-SIM-00000017") || read.out.contains("4556412D53494D2D3030303030303137"))
        << read.out.toStdString();

    const size_t before = WritesAmong(sim.Requests()).size();
    const KmmRun set = Kmm(Tcp({"set", "backup_current=7000"}));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_GT(WritesAmong(sim.Requests()).size(), before);

    const QByteArray image = WriteRandomImage(sim.FilePath("fw.bin"), 16);
    ASSERT_FALSE(image.isEmpty());
    const KmmRun update = Kmm(Tcp({"update", sim.FilePath("fw.bin")}), 120000);
    ASSERT_EQ(update.exitCode, 0) << update.err.toStdString();
    QFile arrived(received);
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arrived.readAll() == image);

    const QStringList lines = AuditLines(audit);
    EXPECT_EQ(static_cast<size_t>(lines.size()), WritesAmong(sim.Requests()).size());
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 9) << line.toStdString();
        EXPECT_TRUE(fields[0].endsWith('Z')) << line.toStdString();
        EXPECT_TRUE(fields[1].startsWith("127.0.0.1:")) << line.toStdString();
        EXPECT_EQ(fields[2], "service");
        EXPECT_EQ(fields[8], "ok") << line.toStdString();
    }
}

TEST_F(ServeSimTest, TwoClientsAtOnceEachGetTheirOwnController)
{
    ASSERT_NO_FATAL_FAILURE(StartAll({}));
    QProcess first;
    QProcess second;
    StartKmm(first, Tcp({"read", "--unit", "2", "--csv"}));
    StartKmm(second, Tcp({"read", "--unit", "17", "--csv"}));
    const KmmRun a = FinishKmm(first, 30000);
    const KmmRun b = FinishKmm(second, 30000);
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    EXPECT_TRUE(a.out.contains("3030303030303032")) << a.out.toStdString(); // serial EVA-SIM-00000002
    EXPECT_TRUE(b.out.contains("3030303030303137")) << b.out.toStdString(); // serial EVA-SIM-00000017
}

// The simulator's answers (TX lines) in its traffic log.
int AnswersLogged(const TSimHarness& sim)
{
    QFile file(sim.TrafficLogPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    int answers = 0;
    while (!file.atEnd()) {
        const QStringList words = QString::fromUtf8(file.readLine()).split(' ', Qt::SkipEmptyParts);
        answers += words.size() > 1 && words[1] == "TX" ? 1 : 0;
    }
    return answers;
}

TEST_F(ServeSimTest, AUnitSlowerThanTheUnheardWaitIsAnsweredOnceItsLateAnswerWasSeen)
{
    constexpr int kDelayMs = 400; // beyond a never-heard unit's wait, within --max-wait-ms
    ASSERT_NO_FATAL_FAILURE(StartAll({"--max-wait-ms", "3000"}, {"--delay-ms", QString::number(kDelayMs)}));
    TMbapClient client;
    ASSERT_TRUE(client.Connect(serve.Port()));
    client.Send(1, 17, kReadIdentity);
    uint16_t transaction = 0;
    QByteArray pdu;
    ASSERT_TRUE(client.Receive(transaction, pdu));
    EXPECT_EQ(transaction, 1);
    EXPECT_EQ(pdu, Pdu({0x83, 0x0B})) << "the unit's first answer comes after the wait of a unit never heard";
    QElapsedTimer waited;
    waited.start();
    while (AnswersLogged(sim) == 0 && waited.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_EQ(AnswersLogged(sim), 1) << "the simulator answered the first request late";
    client.Send(2, 17, kReadIdentity);
    ASSERT_TRUE(client.Receive(transaction, pdu));
    EXPECT_EQ(transaction, 2);
    EXPECT_EQ(pdu.size(), 2 + 24) << "the late answer raised the unit's wait";
    EXPECT_EQ(sim.Requests().size(), 2u);
}

TEST_F(ServeSimTest, RolesRefuseWithIllegalFunctionAndNothingReachesTheBus)
{
    TSimHarness probe;
    const QString audit = probe.FilePath("audit.log");
    const uint16_t setting = TRegister::AddressOf(36);
    const uint16_t command = TRegister::AddressOf(45);
    const struct {
        const char* role;
        uint16_t address;
        bool refused;
    } cases[] = {{"read", setting, true}, {"operate", command, true}, {"operate", setting, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " at " + std::to_string(c.address));
        TSimHarness bus;
        TServeProcess gateway;
        QString error;
        ASSERT_TRUE(bus.Start(TSimHarness::Link::Rtu, {"--slave", "2"}, error)) << error.toStdString();
        ASSERT_TRUE(
            gateway.Start(bus, {"--client", QStringLiteral("127.0.0.1 %1").arg(c.role), "--audit", audit}, error))
            << error.toStdString();
        TMbapClient client;
        ASSERT_TRUE(client.Connect(gateway.Port()));
        client.Send(1, 2, WriteRegisterPdu(c.address, 7000));
        client.Send(2, 2, kReadIdentity);
        uint16_t transaction = 0;
        QByteArray pdu;
        ASSERT_TRUE(client.Receive(transaction, pdu));
        EXPECT_EQ(transaction, 1);
        EXPECT_EQ(pdu, c.refused ? Pdu({0x86, 0x01}) : WriteRegisterPdu(c.address, 7000));
        ASSERT_TRUE(client.Receive(transaction, pdu));
        EXPECT_EQ(transaction, 2);
        EXPECT_EQ(pdu.size(), 2 + 24) << "the read goes through for every role";
        EXPECT_EQ(WritesAmong(bus.Requests()).size(), c.refused ? 0u : 1u);
        const QStringList lines = AuditLines(audit);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.back().contains(QStringLiteral("\t%1\t2\t6\t%2\t1\t1B58\t").arg(c.role).arg(c.address)))
            << lines.back().toStdString();
        EXPECT_EQ(lines.back().contains("\trefused: "), c.refused) << lines.back().toStdString();
    }
    // kmm itself, as a client of the read role, writes nothing either.
    ASSERT_NO_FATAL_FAILURE(StartAll({"--client", "127.0.0.1 read"}));
    const KmmRun set = Kmm(Tcp({"set", "backup_current=7000"}));
    EXPECT_NE(set.exitCode, 0);
    EXPECT_TRUE(WritesAmong(sim.Requests()).empty());
}

TEST_F(ServeSimTest, AFullQueueIsAnsweredBusyAndTheRestInOrder)
{
    ASSERT_NO_FATAL_FAILURE(StartAll({"--queue", "2"}));
    TMbapClient client;
    ASSERT_TRUE(client.Connect(serve.Port()));
    for (uint16_t transaction = 1; transaction <= 3; ++transaction)
        client.Send(transaction, 50, kReadIdentity); // nobody at 50: each waits out the unit's wait
    std::vector<std::pair<uint16_t, QByteArray>> answers;
    for (int k = 0; k < 3; ++k) {
        uint16_t transaction = 0;
        QByteArray pdu;
        ASSERT_TRUE(client.Receive(transaction, pdu));
        answers.emplace_back(transaction, pdu);
    }
    EXPECT_EQ(answers[0], std::make_pair(uint16_t{3}, Pdu({0x83, 0x06})));
    EXPECT_EQ(answers[1], std::make_pair(uint16_t{1}, Pdu({0x83, 0x0B})));
    EXPECT_EQ(answers[2], std::make_pair(uint16_t{2}, Pdu({0x83, 0x0B})));
}

TEST_F(ServeSimTest, AClientGoneWithAWriteOnTheBusLosesItsAnswerAndAnotherGetsItsOwn)
{
    TSimHarness probe;
    const QString audit = probe.FilePath("audit.log");
    ASSERT_NO_FATAL_FAILURE(StartAll({"--audit", audit}, {"--delay-ms", "60"}));
    {
        TMbapClient leaving;
        ASSERT_TRUE(leaving.Connect(serve.Port()));
        leaving.Send(1, 2, WriteRegisterPdu(TRegister::AddressOf(36), 7000));
        // Gone while the write is on the bus: the simulator has it and answers only later.
        QElapsedTimer waited;
        waited.start();
        while (WritesAmong(sim.Requests()).empty() && waited.elapsed() < 10000)
            QThread::msleep(5);
        ASSERT_EQ(WritesAmong(sim.Requests()).size(), 1u);
        leaving.socket.abort();
    }
    TMbapClient staying;
    ASSERT_TRUE(staying.Connect(serve.Port()));
    staying.Send(9, 17, kReadIdentity);
    uint16_t transaction = 0;
    QByteArray pdu;
    ASSERT_TRUE(staying.Receive(transaction, pdu));
    EXPECT_EQ(transaction, 9);
    ASSERT_EQ(pdu.size(), 2 + 24);
    EXPECT_EQ(WritesAmong(sim.Requests()).size(), 1u);
    const QStringList lines = AuditLines(audit);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("\tclient gone")) << lines[0].toStdString();
}

TEST_F(ServeSimTest, ABrokenStreamIsClosedAndOtherClientsGoOn)
{
    ASSERT_NO_FATAL_FAILURE(StartAll({}));
    TMbapClient junk;
    TMbapClient foreign;
    TMbapClient good;
    ASSERT_TRUE(junk.Connect(serve.Port()));
    ASSERT_TRUE(foreign.Connect(serve.Port()));
    ASSERT_TRUE(good.Connect(serve.Port()));
    junk.socket.write(QByteArray::fromHex("000100000000")); // a length of 0
    QByteArray otherProtocol = QByteArray::fromHex("0001000100060203000100");
    otherProtocol.append('\x0C');
    foreign.socket.write(otherProtocol);
    foreign.Send(4, 2, kReadIdentity);
    good.Send(5, 17, kReadIdentity);
    EXPECT_TRUE(junk.Closed());
    uint16_t transaction = 0;
    QByteArray pdu;
    ASSERT_TRUE(foreign.Receive(transaction, pdu));
    EXPECT_EQ(transaction, 4) << "the message of another protocol got no answer";
    ASSERT_TRUE(good.Receive(transaction, pdu));
    EXPECT_EQ(transaction, 5);
    EXPECT_EQ(pdu.size(), 2 + 24);
}

TEST_F(ServeSimTest, WhileTheAdapterIsPulledClientsGetPathUnavailableAndTheGatewayReopensIt)
{
    ASSERT_NO_FATAL_FAILURE(StartAll({}, {"--reopen"}));
    TMbapClient client;
    ASSERT_TRUE(client.Connect(serve.Port()));
    uint16_t transaction = 0;
    QByteArray pdu;
    client.Send(1, 2, kReadIdentity);
    ASSERT_TRUE(client.Receive(transaction, pdu));
    ASSERT_EQ(pdu.size(), 2 + 24);

    QString error;
    ASSERT_TRUE(sim.PullLine(error)) << error.toStdString();
    ASSERT_TRUE(serve.WaitForErr("verloren")) << serve.Err().toStdString();
    client.Send(2, 2, kReadIdentity);
    ASSERT_TRUE(client.Receive(transaction, pdu));
    EXPECT_EQ(transaction, 2);
    EXPECT_EQ(pdu, Pdu({0x83, 0x0A})) << "path unavailable: the gateway did not wait on a bus it does not have";

    ASSERT_TRUE(sim.PlugLine(error)) << error.toStdString();
    ASSERT_TRUE(serve.WaitForErr("wieder hergestellt")) << serve.Err().toStdString();
    client.Send(3, 2, kReadIdentity);
    ASSERT_TRUE(client.Receive(transaction, pdu));
    EXPECT_EQ(transaction, 3);
    EXPECT_EQ(pdu.size(), 2 + 24) << "the bus is back for the same connection";
}

TEST_F(ServeSimTest, RepeatableOptionsAddAFrontEachAndARuleEach)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t second = probe.serverPort();
    probe.close();
    ASSERT_NO_FATAL_FAILURE(StartAll({"--listen", QStringLiteral("127.0.0.1:%1").arg(second), "--client",
        "127.0.0.1 read", "--client", "127.0.0.2 operate"}));
    for (const uint16_t port : {serve.Port(), second}) {
        TMbapClient client;
        ASSERT_TRUE(client.Connect(port)) << port;
        client.Send(1, 2, WriteRegisterPdu(TRegister::AddressOf(36), 7000));
        uint16_t transaction = 0;
        QByteArray pdu;
        ASSERT_TRUE(client.Receive(transaction, pdu)) << port;
        EXPECT_EQ(pdu, Pdu({0x86, 0x01})) << "127.0.0.1 reads only, on every front";
    }
}

TEST_F(ServeSimTest, ToolsThatSpeakOnlyRtuOverTcpReachTheBusThroughTheRtuFront)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString rtuFront = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    ASSERT_NO_FATAL_FAILURE(StartAll({"--rtu-listen", rtuFront}));
    const KmmRun scan = Kmm({"--rtu-tcp", rtuFront, "scan"}, 120000);
    ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    EXPECT_EQ(scan.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), (QStringList{"2", "17"}));
    const KmmRun read = Kmm({"--rtu-tcp", rtuFront, "read", "--unit", "17", "--csv"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.contains("3030303030303137")) << read.out.toStdString();
}

// A pseudo-terminal has no RS485 mode, as a USB adapter has none: --rs485 on it is refused with the
// driver's reason, before any client could connect.
TEST_F(ServeSimTest, TheKernelsRs485ModeAskedOfAPortWithoutItIsRefusedAtTheStart)
{
    QString error;
    ASSERT_TRUE(sim.Start(TSimHarness::Link::Rtu, {"--slave", "2"}, error)) << error.toStdString();
    EXPECT_FALSE(serve.Start(sim, {"--rs485"}, error));
    EXPECT_TRUE(error.contains("kennt keinen RS485-Modus")) << error.toStdString();
    EXPECT_EQ(serve.Stop(), 1);
}

// Three clients keep their queues full; the energy manager's request, given priority, goes on the bus
// next, ahead of every request already waiting (round robin alone would put two before it).
TEST_F(ServeSimTest, TheEnergyManagersRequestGoesAheadOfTheQueuesOfOthers)
{
    ASSERT_NO_FATAL_FAILURE(StartAll({"--client", "127.0.0.1 read low", "--client", "127.0.0.2 operate high"}));
    constexpr int kQueued = 8;
    std::vector<std::unique_ptr<TMbapClient>> busy;
    for (int k = 0; k < 3; ++k) {
        busy.push_back(std::make_unique<TMbapClient>());
        ASSERT_TRUE(busy.back()->Connect(serve.Port()));
        for (uint16_t transaction = 1; transaction <= kQueued; ++transaction)
            busy.back()->Send(transaction, 17, kReadIdentity);
    }
    uint16_t transaction = 0;
    QByteArray pdu;
    ASSERT_TRUE(busy[0]->Receive(transaction, pdu)); // the queues are running
    TMbapClient manager;
    ASSERT_TRUE(manager.Connect(serve.Port(), "127.0.0.2"));
    const size_t before = sim.Requests().size();
    manager.Send(1, 2, kReadIdentity);
    ASSERT_TRUE(manager.Receive(transaction, pdu));
    ASSERT_EQ(pdu.size(), 2 + 24);
    int answered = 1;
    for (size_t k = 0; k < busy.size(); ++k) {
        for (int left = k == 0 ? kQueued - 1 : kQueued; left > 0 && busy[k]->Receive(transaction, pdu); --left)
            ++answered;
    }
    ASSERT_EQ(answered, 3 * kQueued) << "every queued request got its answer";
    const std::vector<SimRequest> requests = sim.Requests();
    const auto its = std::find_if(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
        [](const SimRequest& r) { return r.slave == 2; });
    ASSERT_NE(its, requests.end());
    EXPECT_LE(its - requests.begin() - static_cast<std::ptrdiff_t>(before), 1)
        << "at most the request that was on the bus when the manager's came";
    EXPECT_GE(requests.end() - its, 3 * kQueued / 2) << "most of the others' queues were still waiting";
}

} // namespace
