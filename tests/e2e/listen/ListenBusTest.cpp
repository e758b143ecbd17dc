// Listening on a simulated RS485 bus: the controller simulator answers a libmodbus master of
// reads and writes of any start and quantity; kmm listens on a third port, sends nothing, and
// its capture decodes in tshark. kmm as a second master warns of the first.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <modbus/modbus.h>
#include <thread>

#include "BusHarness.h"
#include "KmmProcess.h"
#include "QtApplication.h"

namespace {

constexpr int kBaud = 9600;
// How long a master waits for an answer that must come: a loaded machine may be slow to give it.
constexpr int kAnswerMs = 10000;
// Where none is to come, or a collision may swallow it, the master gives up soon and goes on.
constexpr int kShortAnswerMs = 300;

// A master of our own choosing on the bus: libmodbus, which reads and writes what we tell it.
class LibModbusMaster {
public:
    LibModbusMaster(const QString& path, int answerMs)
        : context(modbus_new_rtu(path.toLocal8Bit().constData(), kBaud, 'N', 8, 1))
    {
        if (context != nullptr) {
            SetAnswerTimeout(answerMs);
            connected = modbus_connect(context) == 0;
        }
    }
    ~LibModbusMaster()
    {
        if (context != nullptr) {
            modbus_close(context);
            modbus_free(context);
        }
    }
    bool Connected() const { return connected; }
    void SetAnswerTimeout(int ms)
    {
        modbus_set_response_timeout(context, static_cast<uint32_t>(ms / 1000), static_cast<uint32_t>(ms % 1000 * 1000));
    }
    int Read(int slave, int start, int quantity, uint16_t* values)
    {
        modbus_set_slave(context, slave);
        return modbus_read_registers(context, start, quantity, values);
    }
    int WriteOne(int slave, int address, uint16_t value)
    {
        modbus_set_slave(context, slave);
        return modbus_write_register(context, address, value);
    }
    int WriteMany(int slave, int start, int quantity, const uint16_t* values)
    {
        modbus_set_slave(context, slave);
        return modbus_write_registers(context, start, quantity, values);
    }

private:
    modbus_t* context = nullptr;
    bool connected = false;
};

std::vector<QJsonObject> JsonLines(const QByteArray& out)
{
    std::vector<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.trimmed().isEmpty())
            objects.push_back(QJsonDocument::fromJson(line).object());
    }
    return objects;
}

const QJsonObject* Find(const std::vector<QJsonObject>& frames, const QString& type, int slave, int function, int start)
{
    for (const QJsonObject& f : frames) {
        if (f.value("type").toString() == type && f.value("slave").toInt() == slave
            && f.value("function").toInt() == function && f.value("start").toInt() == start)
            return &f;
    }
    return nullptr;
}

void StopWithSigterm(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// On a port of the bus, or through the bus's serial device server over TCP.
class ListenBusTest : public testing::TestWithParam<bool> { };

TEST_P(ListenBusTest, KmmListenDecodesAnotherMastersTrafficAndSendsNothing)
{
    const bool overTcp = GetParam();
    TBusHarness bus;
    QString error;
    ASSERT_TRUE(bus.Start({"master", "listen"}, {"--slave", "3", "--slave", "4"}, error, overTcp))
        << error.toStdString();
    const QString capture = bus.Path("capture.pcap");
    const QStringList source = overTcp ? QStringList{"--rtu-tcp", bus.TcpEndpoint()}
                                       : QStringList{"--port", bus.Path("listen"), "--baud", QString::number(kBaud)};
    QProcess kmm;
    QString err;
    ASSERT_TRUE(StartKmmUntil(kmm, source + QStringList{"listen", "--json", "--pcap", capture}, "Höre mit", err))
        << err.toStdString();

    LibModbusMaster master(bus.Path("master"), kAnswerMs);
    ASSERT_TRUE(master.Connected());
    uint16_t values[16] = {};
    EXPECT_EQ(master.WriteOne(3, 93, 16000), 1); // the current, as a load manager writes it
    EXPECT_EQ(master.Read(3, 93, 1, values), 1);
    const uint16_t pair[] = {1, 0};
    EXPECT_EQ(master.WriteMany(4, 85, 2, pair), 2);
    EXPECT_EQ(master.Read(4, 1, 12, values), 12);
    EXPECT_EQ(master.Read(3, 9, 2, values), -1); // part of the serial number: the controller refuses
    master.SetAnswerTimeout(kShortAnswerMs);
    EXPECT_EQ(master.Read(9, 1, 1, values), -1); // nobody at 9
    master.SetAnswerTimeout(kAnswerMs);
    EXPECT_EQ(master.Read(3, 93, 1, values), 1);

    StopWithSigterm(kmm);
    err += QString::fromUtf8(kmm.readAllStandardError());
    EXPECT_EQ(kmm.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kmm.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Mitgehört")) << err.toStdString();
    const std::vector<QJsonObject> frames = JsonLines(kmm.readAllStandardOutput());

    const QJsonObject* written = Find(frames, "request", 3, 6, 93);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->value("meaning").toString(), "Modbus Ladestrom [mA]: 16000 geschrieben an Slave 3");
    EXPECT_EQ(written->value("rows").toObject().value("modbus_current").toInt(), 16000);
    const QJsonObject* readBack = Find(frames, "answer", 3, 3, 93);
    ASSERT_NE(readBack, nullptr);
    EXPECT_EQ(readBack->value("rows").toObject().value("modbus_current").toInt(), 16000);
    EXPECT_GE(readBack->value("response_ms").toDouble(), 0.0);
    const QJsonObject* pairWritten = Find(frames, "request", 4, 16, 85);
    ASSERT_NE(pairWritten, nullptr);
    EXPECT_EQ(pairWritten->value("rows").toObject().value("external_button").toInt(), 1);
    EXPECT_EQ(pairWritten->value("rows").toObject().value("simplified_pilot").toInt(), 0);
    const QJsonObject* identity = Find(frames, "answer", 4, 3, 1);
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->value("rows").toObject().value("identification").toInt(), 0xA7C9);
    const QJsonObject* partial = Find(frames, "request", 3, 3, 9);
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(partial->value("meaning").toString().contains("nur teilweise"))
        << partial->value("meaning").toString().toStdString();
    const QJsonObject* refused = Find(frames, "answer", 3, 3, 9);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->value("exception").toInt(), 2);
    EXPECT_NE(Find(frames, "no_answer", 9, 3, 1), nullptr);

    const auto wrote = bus.Stop();
    const QString listenedOn = overTcp ? "tcp" : "listen";
    ASSERT_EQ(wrote.count(listenedOn), 1u);
    EXPECT_EQ(wrote.at(listenedOn), 0u) << "the listener put bytes onto the bus";
    EXPECT_GT(wrote.at("master"), 0u);

    // Every frame of the capture decodes in tshark with the unit, function and registers kmm saw.
    QProcess tshark;
    tshark.start("tshark",
        {"-r", capture, "-o", R"x(uat:user_dlts:"User 0 (DLT=147)","mbrtu","0","","0","")x", "-T", "fields", "-E",
            "separator=;", "-e", "mbrtu.unit_id", "-e", "modbus.func_code", "-e", "modbus.regval_uint16"});
    ASSERT_TRUE(tshark.waitForFinished(60000));
    ASSERT_EQ(tshark.exitCode(), 0) << tshark.readAllStandardError().toStdString();
    QStringList decoded = QString::fromUtf8(tshark.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    std::vector<const QJsonObject*> heard;
    for (const QJsonObject& f : frames) {
        if (f.value("type") == "request" || f.value("type") == "answer")
            heard.push_back(&f);
    }
    ASSERT_EQ(static_cast<size_t>(decoded.size()), heard.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        const QStringList fields = decoded[static_cast<qsizetype>(i)].split(';');
        ASSERT_GE(fields.size(), 3);
        EXPECT_EQ(fields[0].toInt(), heard[i]->value("slave").toInt()) << i;
        EXPECT_EQ(fields[1].toInt() & 0x7F, heard[i]->value("function").toInt()) << i;
    }
    // tshark leaves a single write undecoded (request and echo look alike); the read back shows the value.
    const qsizetype readAt = std::find(heard.begin(), heard.end(), readBack) - heard.begin();
    EXPECT_EQ(decoded[readAt].split(';')[2], "16000");
    const qsizetype pairAt = std::find(heard.begin(), heard.end(), pairWritten) - heard.begin();
    EXPECT_EQ(decoded[pairAt].split(';')[2], "1,0");
}

INSTANTIATE_TEST_SUITE_P(Sources, ListenBusTest, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "DeviceServer" : "Port"; });

TEST(ListenBus, KmmAsSecondMasterWarnsOfTheFirst)
{
    TBusHarness bus;
    QString error;
    ASSERT_TRUE(bus.Start({"master", "kmm"}, {"--slave", "3", "--slave", "4"}, error)) << error.toStdString();
    std::atomic<bool> stop{false};
    std::atomic<int> polls{0};
    std::thread polling([&] {
        LibModbusMaster master(bus.Path("master"), kShortAnswerMs);
        uint16_t value = 0;
        while (!stop && master.Connected()) {
            master.Read(4, 93, 1, &value);
            ++polls;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    // kmm polls for two seconds, so that the other master, once polling, cannot fall silent through it
    // (after a collision it waits out its time-out).
    for (int waited = 0; polls == 0 && waited < 10000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QProcess kmm;
    StartKmm(kmm,
        {"--port", bus.Path("kmm"), "--baud", QString::number(kBaud), "--unit", "3", "watch", "--seconds", "2",
            "fault_state"});
    const bool finished = kmm.waitForFinished(60000);
    stop = true;
    polling.join();
    ASSERT_TRUE(finished);
    const QString err = QString::fromUtf8(kmm.readAllStandardError());
    EXPECT_EQ(err.count("zweiter Master"), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Mithören")) << err.toStdString();
}

// kmm listen's ways to end: usage errors (exit 2) and a port that does not open (exit 1) before
// anything is heard; a capture that cannot be written (exit 2); the port vanishing while it
// listens (exit 1, the capture closed whole). Its plain text shows one line per frame: time,
// slave, direction, function, start, quantity, outcome (the answer's time), meaning.
TEST(ListenBus, KmmListenEndsWithTheExitCodeOfItsCauseAndWritesPlainLines)
{
    // Before it listens kmm ends by itself, with or without the bus there; once it listens, a
    // master reads slave 3 and then the bus goes away or kmm is asked to stop.
    enum class End { ByItself, ByItselfOnTheBus, PortVanishes, Signal };
    struct Case {
        const char* what;
        QStringList arguments; // "@name": the file of that name in the bus's folder
        End end;
        int exitCode;
        const char* says; // on stderr
        qint64 captureBytes; // the size of the bus folder's capture.pcap afterwards, -1: not there
    };
    const QString baud = QString::number(kBaud);
    const Case cases[] = {
        {"no port", {"listen"}, End::ByItself, 2,
            "Mithören geht an einer seriellen Schnittstelle oder über einen Geräteserver", -1},
        {"a TCP link", {"--tcp", "127.0.0.1:502", "listen"}, End::ByItself, 2,
            "Mithören geht an einer seriellen Schnittstelle oder über einen Geräteserver", -1},
        {"a baud rate below 50", {"--port", "@listen", "--baud", "12", "listen"}, End::ByItself, 2,
            "Ungültige Baudrate \"12\"", -1},
        {"an unknown format", {"--port", "@listen", "--baud", baud, "--parity", "7N1", "listen"}, End::ByItself, 2,
            "Ungültiges Format \"7N1\"", -1},
        {"no time", {"--port", "@listen", "--baud", baud, "listen", "--seconds", "0"}, End::ByItself, 2,
            "Ungültige Dauer \"0\"", -1},
        {"pacing, which listening has no use for", {"--port", "@listen", "--baud", baud, "listen", "--paced"},
            End::ByItself, 2, "paced", -1},
        {"a capture in a folder that does not exist",
            {"--port", "@listen", "--baud", baud, "listen", "--pcap", "@no/such/folder/capture.pcap"},
            End::ByItselfOnTheBus, 2, "/no/such/folder/capture.pcap lässt sich nicht schreiben: ", -1},
        {"a port that is not there, no files left behind",
            {"--port", "@listen", "--baud", baud, "listen", "--pcap", "@capture.pcap", "--record", "@record.csv"},
            End::ByItself, 1, "nicht gefunden", -1},
        {"a file that is no serial port", {"--port", "/dev/null", "--baud", baud, "listen"}, End::ByItself, 1,
            "/dev/null lässt sich nicht öffnen", -1},
        {"a capture on a full disk", {"--port", "@listen", "--baud", baud, "listen", "--pcap", "/dev/full"},
            End::Signal, 2, "Mitschnitt unvollständig geschrieben: ", -1},
        {"the port vanishes", {"--port", "@listen", "--baud", baud, "listen", "--pcap", "@capture.pcap"},
            End::PortVanishes, 1, "ist nicht mehr erreichbar",
            24 + (16 + 8) + (16 + 7)}, // file header, the read of one register and its answer
    };
    const QRegularExpression request(
        R"(^ +\d+\.\d{3}    3  Anfrage   3 Register lesen {12}93     1  gesendet  Modbus Ladestrom \[mA\] lesen von Slave 3$)");
    const QRegularExpression answer(
        R"(^ +\d+\.\d{3}    3  Antwort   3 Register lesen {12}93     1  OK \(\d+\.\d ms\)  Modbus Ladestrom \[mA\]: \d+$)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBusHarness bus;
        QString error;
        QStringList arguments;
        for (const QString& argument : c.arguments)
            arguments << (argument.startsWith('@') ? bus.Path(argument.mid(1)) : argument);
        QProcess kmm;
        QString err;
        QString out;
        const bool listens = c.end == End::PortVanishes || c.end == End::Signal;
        if (!listens) {
            if (c.end == End::ByItselfOnTheBus) {
                ASSERT_TRUE(bus.Start({"master", "listen"}, {"--slave", "3"}, error)) << error.toStdString();
            }
            StartKmm(kmm, arguments);
        } else {
            ASSERT_TRUE(bus.Start({"master", "listen"}, {"--slave", "3"}, error)) << error.toStdString();
            ASSERT_TRUE(StartKmmUntil(kmm, arguments, "Höre mit", err)) << err.toStdString();
            LibModbusMaster master(bus.Path("master"), kAnswerMs);
            ASSERT_TRUE(master.Connected());
            uint16_t value = 0;
            EXPECT_EQ(master.Read(3, 93, 1, &value), 1);
            for (int waited = 0; out.count('\n') < 2 && waited < 20000 && kmm.state() != QProcess::NotRunning;
                 waited += 50) {
                kmm.waitForReadyRead(50);
                out += QString::fromUtf8(kmm.readAllStandardOutput());
            }
            if (c.end == End::PortVanishes)
                bus.Stop();
            else
                kmm.terminate();
        }
        const KmmRun run = FinishKmm(kmm, 30000);
        err += run.err;
        out += run.out;
        EXPECT_EQ(run.exitCode, c.exitCode) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
        EXPECT_EQ(err.contains("Höre mit"), listens) << err.toStdString();
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        if (!listens) {
            EXPECT_TRUE(lines.isEmpty()) << out.toStdString();
        } else {
            ASSERT_EQ(lines.size(), 2) << out.toStdString();
            EXPECT_TRUE(request.match(lines[0]).hasMatch()) << lines[0].toStdString();
            EXPECT_TRUE(answer.match(lines[1]).hasMatch()) << lines[1].toStdString();
        }
        const QFileInfo capture(bus.Path("capture.pcap"));
        EXPECT_EQ(capture.exists() ? capture.size() : -1, c.captureBytes);
        EXPECT_FALSE(QFileInfo::exists(bus.Path("record.csv")));
    }
}

} // namespace
