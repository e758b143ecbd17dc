// The controller simulator as a separate process, over a loopback TCP port and over a
// socat pseudo-terminal pair, checked with a libmodbus client sending raw requests.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <modbus.h>

#include "LinkName.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

enum class Link { Tcp, Rtu };

void PrintTo(Link link, std::ostream* out)
{
    *out << (link == Link::Tcp ? "TCP" : "RTU");
}

// A child process whose stdout the test reads line by line.
class TChild {
public:
    bool Start(const std::vector<std::string>& args)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        stdoutFd = out[0];
        return pid > 0;
    }

    // Reads stdout until a line starting with `prefix` arrives; the rest of that line, or
    // nullopt-like false after `timeoutMs`.
    bool WaitForLine(const std::string& prefix, std::string& rest, int timeoutMs = 5000)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (size_t end; (end = text.find('\n')) != std::string::npos;) {
                const std::string line = text.substr(0, end);
                text.erase(0, end + 1);
                if (line.rfind(prefix, 0) == 0) {
                    rest = line.substr(prefix.size());
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd fd = {stdoutFd, POLLIN, 0};
            if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0)
                return false;
            char chunk[1024];
            const ssize_t n = read(stdoutFd, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            text.append(chunk, static_cast<size_t>(n));
        }
    }

    // Sends `signal` and returns the exit status (-1 when it did not exit normally within 5 s).
    int Stop(int signal)
    {
        if (pid <= 0)
            return -1;
        kill(pid, signal);
        int status = 0;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                pid = -1;
                return -1;
            }
            usleep(5000);
        }
        pid = -1;
        close(stdoutFd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ~TChild()
    {
        if (pid > 0)
            Stop(SIGKILL);
    }

private:
    pid_t pid = -1;
    int stdoutFd = -1;
    std::string text;
};

struct Answer {
    int rc = -1; // modbus_receive_confirmation's result
    int error = 0; // errno when rc is -1
    Bytes adu; // the whole response as received
    Bytes pdu; // function code and data, without header and CRC
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Function 3 request: start address (bytes), quantity (registers).
Bytes ReadRequest(uint16_t start, uint16_t quantity)
{
    return {0x03, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start), static_cast<uint8_t>(quantity >> 8),
        static_cast<uint8_t>(quantity)};
}

// Function 16 request writing `data` (an even number of bytes) from `start`.
Bytes WriteRequest(uint16_t start, const Bytes& data)
{
    const uint16_t quantity = static_cast<uint16_t>(data.size() / 2);
    Bytes pdu = {0x10, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start),
        static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity), static_cast<uint8_t>(data.size())};
    pdu.insert(pdu.end(), data.begin(), data.end());
    return pdu;
}

class ControllerSimTest : public testing::TestWithParam<Link> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/controller-sim-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        StopAll();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Starts the simulator with `args` on this test's link and connects the client.
    void Start(std::vector<std::string> args)
    {
        StopAll();
        std::vector<std::string> command = {KMM_CONTROLLER_SIM};
        if (GetParam() == Link::Tcp) {
            command.insert(command.end(), {"--tcp", "0"});
        } else {
            const std::string simEnd = dir + "/sim";
            const std::string masterEnd = dir + "/master";
            unlink(simEnd.c_str());
            unlink(masterEnd.c_str());
            ASSERT_TRUE(socat.Start({"socat", "pty,raw,echo=0,link=" + simEnd, "pty,raw,echo=0,link=" + masterEnd}));
            socatRunning = true;
            const auto until = Clock::now() + std::chrono::seconds(5);
            struct stat info;
            while (stat(simEnd.c_str(), &info) != 0 || stat(masterEnd.c_str(), &info) != 0) {
                ASSERT_LT(Clock::now(), until) << "socat made no pty pair";
                usleep(10000);
            }
            command.insert(command.end(), {"--rtu", simEnd, "--baud", "9600"});
        }
        command.insert(command.end(), args.begin(), args.end());
        ASSERT_TRUE(sim.Start(command));
        simRunning = true;
        std::string where;
        ASSERT_TRUE(sim.WaitForLine("listening on ", where));
        if (GetParam() == Link::Tcp) {
            ASSERT_EQ(where.rfind("127.0.0.1:", 0), 0u) << where;
            client = modbus_new_tcp("127.0.0.1", std::atoi(where.substr(10).c_str()));
        } else {
            ASSERT_EQ(where, dir + "/sim");
            client = modbus_new_rtu((dir + "/master").c_str(), 9600, 'N', 8, 1);
        }
        ASSERT_NE(client, nullptr);
        ASSERT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);
        modbus_set_response_timeout(client, 1, 0);
    }

    // Stops the simulator with `signal`; its exit status.
    int StopSim(int signal = SIGTERM)
    {
        if (client) {
            modbus_close(client);
            modbus_free(client);
            client = nullptr;
        }
        if (!simRunning)
            return -1;
        simRunning = false;
        return sim.Stop(signal);
    }

    void StopAll()
    {
        if (simRunning)
            EXPECT_EQ(StopSim(), 0) << "the simulator did not end cleanly";
        else
            StopSim(); // closes the client
        if (socatRunning) {
            socat.Stop(SIGTERM);
            socatRunning = false;
        }
    }

    Answer Request(uint8_t slave, const Bytes& pdu)
    {
        Answer answer;
        Bytes raw = {slave};
        raw.insert(raw.end(), pdu.begin(), pdu.end());
        modbus_set_slave(client, slave);
        if (modbus_send_raw_request(client, raw.data(), static_cast<int>(raw.size())) < 0) {
            answer.error = errno;
            return answer;
        }
        uint8_t response[MODBUS_TCP_MAX_ADU_LENGTH];
        answer.rc = modbus_receive_confirmation(client, response);
        answer.error = answer.rc < 0 ? errno : 0;
        if (answer.rc > 0) {
            const int header = modbus_get_header_length(client);
            const int crc = GetParam() == Link::Rtu ? 2 : 0;
            answer.adu.assign(response, response + answer.rc);
            answer.pdu.assign(response + header, response + answer.rc - crc);
        }
        return answer;
    }

    // Reads and expects a normal answer; its data bytes.
    Bytes ReadData(uint8_t slave, uint16_t start, uint16_t quantity)
    {
        const Answer answer = Request(slave, ReadRequest(start, quantity));
        EXPECT_GT(answer.rc, 0) << modbus_strerror(answer.error);
        if (answer.pdu.size() != 2u + 2u * quantity) {
            ADD_FAILURE() << "read of " << start << "/" << quantity << " answered with " << answer.pdu.size()
                          << " bytes";
            return {};
        }
        return Bytes(answer.pdu.begin() + 2, answer.pdu.end());
    }

    void Write(uint8_t slave, uint16_t start, const Bytes& data)
    {
        const Answer answer = Request(slave, WriteRequest(start, data));
        ASSERT_GT(answer.rc, 0) << modbus_strerror(answer.error);
        const Bytes echo = {0x10, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start), 0x00,
            static_cast<uint8_t>(data.size() / 2)};
        EXPECT_EQ(answer.pdu, echo);
    }

    std::string dir;
    TChild sim;
    TChild socat;
    bool simRunning = false;
    bool socatRunning = false;
    modbus_t* client = nullptr;
};

TEST_P(ControllerSimTest, IdentityReadGivesByteAddressedRowsZeroToFour)
{
    struct Case {
        std::vector<std::string> args;
        Bytes rows0to3; // mode, identification, product type, version
    };
    const Case cases[] = {
        {{}, {0x00, 0x01, 0xA7, 0xC9, 0x00, 0x01, 0x00, 0x04}},
        {{"--version", "3"}, {0x00, 0x01, 0xA7, 0xC9, 0x00, 0x01, 0x00, 0x03}},
        {{"--basic", "--version", "7"}, {0x00, 0x01, 0xA7, 0xC9, 0x00, 0x02, 0x00, 0x07}},
        {{"--bootloader"}, {0x00, 0x00, 0xA7, 0xC9, 0x00, 0x01, 0x00, 0x04}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Start(c.args);
        const Bytes data = ReadData(2, 1, 12);
        ASSERT_EQ(data.size(), 24u);
        EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), c.rows0to3);
        EXPECT_EQ(std::string(data.begin() + 8, data.end()), "EVA-SIM-00000002");
        // Row 1 alone: start address 3, one register.
        EXPECT_EQ(ReadData(2, 3, 1), (Bytes{0xA7, 0xC9}));
    }
}

TEST_P(ControllerSimTest, RequestsOffRowBoundariesOrOnProtectedRowsGetExceptions)
{
    struct Case {
        const char* what;
        Bytes pdu;
        Bytes expected; // the whole answer PDU
    };
    const Case cases[] = {
        {"start inside row 0", ReadRequest(2, 12), {0x83, 0x02}},
        {"end inside row 4", ReadRequest(1, 11), {0x83, 0x02}},
        {"quantity 0", ReadRequest(1, 0), {0x83, 0x03}},
        {"bootloader rows in firmware mode", ReadRequest(567, 3), {0x83, 0x02}},
        {"rows 69 and 70 are not adjacent", ReadRequest(161, 1), {0x03, 0x02, 0x00, 0x02}},
        {"write the identification row", WriteRequest(3, {0x12, 0x34}), {0x90, 0x02}},
        {"write a status row", WriteRequest(25, {0x00, 0x00}), {0x90, 0x02}},
        {"firmware block in firmware mode", WriteRequest(503, Bytes(64, 0x55)), {0x90, 0x02}},
        {"unsupported function", {0x04, 0x00, 0x01, 0x00, 0x01}, {0x84, 0x01}},
    };
    Start({});
    for (const Case& c : cases) {
        const Answer answer = Request(2, c.pdu);
        ASSERT_GT(answer.rc, 0) << c.what << ": " << modbus_strerror(answer.error);
        EXPECT_EQ(answer.pdu, c.expected) << c.what;
    }
    // The identification is untouched by the refused write.
    EXPECT_EQ(ReadData(2, 3, 1), (Bytes{0xA7, 0xC9}));
}

TEST_P(ControllerSimTest, SettingsPersistAndRow45ResetsTheFault)
{
    Start({});
    EXPECT_EQ(ReadData(2, 25, 1), (Bytes{0x00, 0x02}));
    Write(2, 113, {0x00, 0x01});
    EXPECT_EQ(ReadData(2, 25, 1), (Bytes{0x00, 0x00}));
    EXPECT_EQ(ReadData(2, 113, 1), (Bytes{0x00, 0x00})) << "a command row reads 0 once executed";

    // Rows 18 and 27 (16 A, a 32-bit colour) written in one request read back as written.
    Bytes settings = ReadData(2, 51, 27);
    ASSERT_EQ(settings.size(), 54u);
    settings[0] = 0x00;
    settings[1] = 0x14;
    const Bytes colour = {0x7F, 0x10, 0x20, 0x30};
    std::copy(colour.begin(), colour.end(), settings.begin() + 18);
    Write(2, 51, settings);
    EXPECT_EQ(ReadData(2, 51, 27), settings);
    EXPECT_EQ(ReadData(2, 69, 2), colour);

    // Saving the RS485 parameters is reported; the line keeps working, and like a controller the
    // simulator answers at the saved address from then on.
    Write(2, 105, {0x00, 0x07, 0x00, 0x01, 0x00, 0x09, 0x00, 0x01});
    EXPECT_EQ(ReadData(9, 105, 4), (Bytes{0x00, 0x07, 0x00, 0x01, 0x00, 0x09, 0x00, 0x00}));
}

TEST_P(ControllerSimTest, EachSlaveAnswersOnlyItsOwnAddress)
{
    Start({"--slave", "3", "--slave", "17"});
    const Bytes three = ReadData(3, 1, 12);
    ASSERT_EQ(three.size(), 24u);
    EXPECT_EQ(std::string(three.begin() + 8, three.end()), "EVA-SIM-00000003");
    const Bytes seventeen = ReadData(17, 1, 12);
    ASSERT_EQ(seventeen.size(), 24u);
    EXPECT_EQ(std::string(seventeen.begin() + 8, seventeen.end()), "EVA-SIM-00000017");
    modbus_set_response_timeout(client, 0, 300000);
    for (uint8_t other : {2, 4, 18}) {
        const Answer answer = Request(other, ReadRequest(1, 12));
        EXPECT_EQ(answer.rc, -1) << "slave " << int(other) << " answered";
        EXPECT_EQ(answer.error, ETIMEDOUT);
    }
    modbus_set_response_timeout(client, 1, 0);
    // Settings are each controller's own.
    Write(3, 113, {0x00, 0x01});
    EXPECT_EQ(ReadData(3, 25, 1), (Bytes{0x00, 0x00}));
    EXPECT_EQ(ReadData(17, 25, 1), (Bytes{0x00, 0x02}));
    EXPECT_EQ(ReadData(17, 109, 1), (Bytes{0x00, 0x11})) << "row 43 holds the slave address";
}

TEST_P(ControllerSimTest, BootloaderFlowWritesTheImageByteIdentical)
{
    const std::string imagePath = dir + "/image.bin";
    Start({"--image-out", imagePath});
    Bytes image(128);
    for (size_t k = 0; k < image.size(); ++k)
        image[k] = static_cast<uint8_t>(k * 7 + 3);
    const Bytes block0(image.begin(), image.begin() + 64);
    const Bytes block1(image.begin() + 64, image.end());

    Write(2, 115, {0x00, 0x01}); // row 46: start the bootloader
    EXPECT_EQ(ReadData(2, 1, 1), (Bytes{0x00, 0x00}));
    EXPECT_EQ(Request(2, ReadRequest(25, 43)).pdu, (Bytes{0x83, 0x02})) << "no firmware rows in the bootloader";
    // Rows 72..74: waiting, firmware valid, block 0.
    EXPECT_EQ(ReadData(2, 567, 3), (Bytes{0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(Request(2, WriteRequest(503, block0)).pdu, (Bytes{0x90, 0x04})) << "a block before the update start";

    Write(2, 501, {0x00, 0x01}); // row 70: begin the update
    EXPECT_EQ(ReadData(2, 567, 3), (Bytes{0x00, 0x01, 0x00, 0x02, 0x00, 0x00}));
    Write(2, 503, block0);
    EXPECT_EQ(ReadData(2, 571, 1), (Bytes{0x00, 0x01}));
    Write(2, 503, block1);
    EXPECT_EQ(ReadData(2, 567, 3), (Bytes{0x00, 0x01, 0x00, 0x02, 0x00, 0x02}));

    Write(2, 501, {0x00, 0x02}); // row 70: start the firmware
    EXPECT_EQ(ReadData(2, 1, 1), (Bytes{0x00, 0x01}));
    const std::string written = ReadFile(imagePath);
    EXPECT_EQ(Bytes(written.begin(), written.end()), image);
}

TEST_P(ControllerSimTest, EachFaultOptionHasAnObservableEffect)
{
    const std::string logPath = dir + "/traffic.log";
    const bool rtu = GetParam() == Link::Rtu;
    struct Case {
        std::vector<std::string> args;
        std::function<void()> check;
    };
    auto identity = [this] { return Request(2, ReadRequest(1, 12)); };
    auto answered = [](const Answer& a) { return a.rc > 0 && a.pdu.size() == 26 && a.pdu[0] == 0x03; };
    const Case cases[] = {
        {{"--silent-after", "2"},
            [&] {
                EXPECT_TRUE(answered(identity()));
                EXPECT_TRUE(answered(identity()));
                const Answer third = identity();
                EXPECT_EQ(third.rc, -1);
                EXPECT_EQ(third.error, ETIMEDOUT);
            }},
        {{"--bad-crc-every", "2"},
            [&] {
                EXPECT_TRUE(answered(identity()));
                const Answer second = identity();
                if (rtu) {
                    EXPECT_EQ(second.rc, -1);
                    EXPECT_EQ(second.error, EMBBADCRC);
                } else {
                    ASSERT_GT(second.rc, 6);
                    EXPECT_NE(second.adu[6], 2) << "TCP: the unit identifier is corrupted";
                }
                EXPECT_TRUE(answered(identity()));
            }},
        {{"--exception-every", "2"},
            [&] {
                EXPECT_TRUE(answered(identity()));
                EXPECT_EQ(Request(2, WriteRequest(113, {0x00, 0x01})).pdu, (Bytes{0x90, 0x06}));
                EXPECT_EQ(ReadData(2, 25, 1), (Bytes{0x00, 0x02})) << "the refused fault reset was not executed";
                EXPECT_EQ(identity().pdu, (Bytes{0x83, 0x06}));
            }},
        {{"--delay-ms", "300"},
            [&] {
                const auto before = Clock::now();
                EXPECT_TRUE(answered(identity()));
                EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(300));
                modbus_set_response_timeout(client, 0, 150000);
                EXPECT_EQ(identity().error, ETIMEDOUT);
            }},
        {{"--split-ms", "300"},
            [&] {
                const auto before = Clock::now();
                EXPECT_TRUE(answered(identity()));
                EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(300));
                // A receiver that allows only 100 ms between bytes sees the message torn.
                modbus_set_byte_timeout(client, 0, 100000);
                EXPECT_EQ(identity().error, ETIMEDOUT);
            }},
        {{"--answer-as", "7"},
            [&] {
                const Answer answer = identity();
                if (rtu) {
                    EXPECT_EQ(answer.rc, 0) << "libmodbus drops a frame from another slave";
                } else {
                    ASSERT_GT(answer.rc, 6);
                    EXPECT_EQ(answer.adu[6], 7);
                }
            }},
        {{"--log", logPath},
            [&] {
                EXPECT_TRUE(answered(identity()));
                const std::string log = ReadFile(logPath);
                EXPECT_NE(
                    log.find(rtu ? "RX 02 03 00 01 00 0C 14 3C" : "00 00 00 06 02 03 00 01 00 0C"), std::string::npos)
                    << log;
                EXPECT_NE(
                    log.find(rtu ? "TX 02 03 18 00 01 A7 C9" : "00 00 00 1B 02 03 18 00 01 A7 C9"), std::string::npos)
                    << log;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Start(c.args);
        c.check();
    }
}

TEST_P(ControllerSimTest, EndsCleanlyOnSigintAndSigterm)
{
    for (int signal : {SIGINT, SIGTERM}) {
        Start({});
        EXPECT_EQ(ReadData(2, 3, 1), (Bytes{0xA7, 0xC9}));
        EXPECT_EQ(StopSim(signal), 0) << "signal " << signal;
    }
}

class ControllerSimTcpTest : public ControllerSimTest { };

TEST_P(ControllerSimTcpTest, ServesClientsOneAfterAnother)
{
    Start({});
    EXPECT_EQ(ReadData(2, 3, 1), (Bytes{0xA7, 0xC9}));
    Write(2, 113, {0x00, 0x01});
    modbus_close(client);
    ASSERT_EQ(modbus_connect(client), 0);
    EXPECT_EQ(ReadData(2, 25, 1), (Bytes{0x00, 0x00})) << "the second client sees the first one's write";
}

// One Modbus TCP message: transaction id, protocol 0, length, unit, PDU.
Bytes TcpMessage(uint16_t transaction, uint8_t unit, const Bytes& pdu)
{
    const size_t length = pdu.size() + 1;
    Bytes message = {static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction), 0x00, 0x00,
        static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), unit};
    message.insert(message.end(), pdu.begin(), pdu.end());
    return message;
}

// Reads one whole Modbus TCP message from fd within `timeoutMs`; empty when none came.
Bytes ReceiveTcpMessage(int fd, int timeoutMs)
{
    Bytes message;
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (message.size() >= 6 && message.size() >= 6u + (message[4] << 8 | message[5]))
            return message;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd in = {fd, POLLIN, 0};
        if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0)
            return {};
        uint8_t byte = 0;
        if (recv(fd, &byte, 1, 0) != 1)
            return {};
        message.push_back(byte);
    }
}

// A Modbus TCP->RTU gateway in front of the controllers: silent units get exception 0B after all
// tries, one request at a time with a pause after each, also when the client pipelines them.
TEST_P(ControllerSimTcpTest, GatewayAnswersSilentUnitsWithException0BAfterItsTries)
{
    const std::string logPath = dir + "/traffic.log";
    const auto ms = [](int n) { return std::chrono::milliseconds(n); };
    const Bytes identity = ReadRequest(1, 12);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        uint8_t unit;
        Bytes pdu; // the whole answer PDU expected, or its first byte for a normal read
        std::chrono::milliseconds notBefore;
    };
    const Case cases[] = {
        {"absent unit", {"--gateway-tries", "3", "--gateway-wait-ms", "150"}, 5, {0x83, 0x0B}, ms(450)},
        {"absent unit, write", {"--gateway-tries", "2", "--gateway-wait-ms", "200"}, 9, {0x90, 0x0B}, ms(400)},
        {"unit silent after --silent-after", {"--gateway-wait-ms", "100", "--silent-after", "0"}, 2, {0x83, 0x0B},
            ms(400)},
        {"present unit", {"--gateway-tries", "3", "--gateway-wait-ms", "1000"}, 2, {0x03}, ms(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--log", logPath});
        Start(args);
        const int fd = modbus_get_socket(client);
        const Bytes pdu = c.pdu[0] == 0x90 ? WriteRequest(113, {0x00, 0x01}) : identity;
        const Bytes request = TcpMessage(0x1234, c.unit, pdu);
        const auto sent = Clock::now();
        ASSERT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
        const Bytes answer = ReceiveTcpMessage(fd, 10000);
        const auto took = Clock::now() - sent;
        ASSERT_GE(answer.size(), 9u);
        EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 4), (Bytes{0x12, 0x34, 0x00, 0x00}));
        EXPECT_EQ(answer[6], c.unit);
        if (c.pdu.size() == 1) {
            EXPECT_EQ(answer.size(), 6u + 1 + 26);
            EXPECT_EQ(answer[7], c.pdu[0]);
            // A present unit is not held for the gateway's tries (3 x 1000 ms).
            EXPECT_LT(took, ms(2500));
        } else {
            EXPECT_EQ(answer.size(), 9u);
            EXPECT_EQ(answer[5], 3);
            EXPECT_EQ(Bytes(answer.begin() + 7, answer.end()), c.pdu);
            EXPECT_GE(took, c.notBefore);
            EXPECT_NE(ReadFile(logPath).find("gateway:"), std::string::npos) << ReadFile(logPath);
        }
    }

    // Pipelined: an absent unit, then a present one, in one send.
    Start({"--gateway-tries", "2", "--gateway-wait-ms", "150", "--gateway-pause-ms", "250"});
    const int fd = modbus_get_socket(client);
    Bytes both = TcpMessage(1, 7, identity);
    const Bytes second = TcpMessage(2, 2, identity);
    both.insert(both.end(), second.begin(), second.end());
    const auto sent = Clock::now();
    ASSERT_EQ(send(fd, both.data(), both.size(), 0), static_cast<ssize_t>(both.size()));
    const Bytes first = ReceiveTcpMessage(fd, 10000);
    const auto firstAt = Clock::now() - sent;
    const Bytes next = ReceiveTcpMessage(fd, 10000);
    const auto nextAt = Clock::now() - sent;
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first[1], 1) << "answered in order";
    EXPECT_EQ(Bytes(first.begin() + 6, first.end()), (Bytes{0x07, 0x83, 0x0B}));
    EXPECT_GE(firstAt, ms(300));
    ASSERT_EQ(next.size(), 6u + 1 + 26);
    EXPECT_EQ(next[1], 2);
    EXPECT_EQ(next[7], 0x03);
    EXPECT_GE(nextAt, ms(300 + 250));
}

TEST(ControllerSimOptions, RefusesBadGatewayValues)
{
    struct Case {
        std::vector<std::string> args;
        const char* message; // part of what stderr says
    };
    const Case cases[] = {
        {{"--tcp", "0", "--gateway-tries", "0"}, "--gateway-tries needs a number from 1 to 100"},
        {{"--tcp", "0", "--gateway-tries", "-1"}, "--gateway-tries needs a number from 1 to 100"},
        {{"--tcp", "0", "--gateway-tries", "1000"}, "--gateway-tries needs a number from 1 to 100"},
        {{"--tcp", "0", "--gateway-wait-ms", "-5"}, "--gateway-wait-ms needs a number from 0 to 60000"},
        {{"--tcp", "0", "--gateway-wait-ms", "x"}, "--gateway-wait-ms needs a number from 0 to 60000"},
        {{"--tcp", "0", "--gateway-pause-ms", "99999999"}, "--gateway-pause-ms needs a number from 0 to 60000"},
        {{"--tcp", "0", "--gateway-tries", "100", "--gateway-wait-ms", "60000"}, "must not exceed 600000 ms"},
        {{"--rtu", "/dev/null", "--gateway-tries", "4"}, "need --tcp"},
        {{"--rtu-tcp", "0", "--gateway-pause-ms", "100"}, "need --tcp"},
    };
    char pattern[] = "/tmp/controller-sim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string errPath = std::string(pattern) + "/stderr";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string command = KMM_CONTROLLER_SIM;
        for (const std::string& arg : c.args)
            command += " '" + arg + "'";
        const int status = std::system((command + " >/dev/null 2>'" + errPath + "'").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_NE(ReadFile(errPath).find(c.message), std::string::npos) << ReadFile(errPath);
    }
    std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Links, ControllerSimTest, testing::Values(Link::Tcp, Link::Rtu), LinkName());
INSTANTIATE_TEST_SUITE_P(Links, ControllerSimTcpTest, testing::Values(Link::Tcp), LinkName());

} // namespace
