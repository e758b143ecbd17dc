#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FilePath.h"
#include "IpNetwork.h"
#include "ServeConfig.h"

namespace {

using Faults = std::vector<std::string>;

// The faults of `text` read as the file "site.conf" and finished.
Faults FaultsOf(const std::string& text)
{
    TServeConfig config;
    config.ParseText(text, "site.conf");
    config.Finish();
    return config.Faults();
}

struct FaultCase {
    const char* name;
    std::string text;
    Faults faults;
};

class ServeConfigFaultTest : public testing::TestWithParam<FaultCase> { };

TEST_P(ServeConfigFaultTest, NamesEachFaultWithItsLine)
{
    EXPECT_EQ(FaultsOf(GetParam().text), GetParam().faults);
}

const std::string kPort = "port = /dev/ttyS1\n";

INSTANTIATE_TEST_SUITE_P(Lines, ServeConfigFaultTest,
    testing::Values(FaultCase{"UnknownName", kPort + "lsiten = 127.0.0.1:502\n",
                        {"site.conf:2: Unbekannte Einstellung \"lsiten\"."}},
        FaultCase{"SingleValuedTwice", kPort + "queue = 4\n\nqueue = 5\n",
            {"site.conf:4: queue steht schon in Zeile 2; die Einstellung darf nur einmal stehen."}},
        FaultCase{
            "NoEquals", kPort + "listen 127.0.0.1:502\n", {"site.conf:2: Die Zeile hat nicht die Form NAME = WERT."}},
        FaultCase{"NoName", kPort + " = 5\n", {"site.conf:2: Die Zeile hat nicht die Form NAME = WERT."}},
        FaultCase{"NoValue", kPort + "queue =   # later\n", {"site.conf:2: Kein Wert für queue."}},
        FaultCase{
            "NumberBelowRange", kPort + "queue = 0\n", {"site.conf:2: Ungültiger Wert \"0\" für queue (1 bis 256)."}},
        FaultCase{"NumberAboveRange", kPort + "max-connections = 1001\n",
            {"site.conf:2: Ungültiger Wert \"1001\" für max-connections (1 bis 1000)."}},
        FaultCase{"NegativeNumber", kPort + "read-retries = -1\n",
            {"site.conf:2: Ungültiger Wert \"-1\" für read-retries (0 bis 5)."}},
        FaultCase{"HugeNumber", kPort + "max-wait-ms = 99999999999999999999999\n",
            {"site.conf:2: Ungültiger Wert \"99999999999999999999999\" für max-wait-ms (1 bis 60000)."}},
        FaultCase{"NumberWithUnit", kPort + "max-wait-ms = 500ms\n",
            {"site.conf:2: Ungültiger Wert \"500ms\" für max-wait-ms (1 bis 60000)."}},
        FaultCase{"BadFlag", kPort + "broadcast = maybe\n",
            {"site.conf:2: Ungültiger Wert \"maybe\" für broadcast (yes oder no)."}},
        FaultCase{"BadBaud", kPort + "baud = 12345\n",
            {"site.conf:2: Ungültige Baudrate \"12345\" für baud (2400 4800 9600 19200 38400 57600 75000 115200)."}},
        FaultCase{"BadParity", kPort + "parity = 7E1\n",
            {"site.conf:2: Ungültiges Format \"7E1\" für parity (8N1, 8N2, 8E1, 8O1, none, even, odd)."}},
        FaultCase{"AddressOutOfRange", kPort + "listen = 300.1.1.1:502\n",
            {"site.conf:2: Ungültige Adresse \"300.1.1.1:502\" für listen (IP-ADRESSE:PORT, z. B. 127.0.0.1:502 oder "
             "[::1]:502)."}},
        FaultCase{"ListenOnAName", kPort + "listen = localhost:502\n",
            {"site.conf:2: Ungültige Adresse \"localhost:502\" für listen (IP-ADRESSE:PORT, z. B. 127.0.0.1:502 oder "
             "[::1]:502)."}},
        FaultCase{"PortZero", kPort + "monitor = 127.0.0.1:0\n",
            {"site.conf:2: Ungültige Adresse \"127.0.0.1:0\" für monitor (IP-ADRESSE:PORT, z. B. 127.0.0.1:502 oder "
             "[::1]:502)."}},
        FaultCase{"PortTooLarge", kPort + "rtu-listen = [::1]:65536\n",
            {"site.conf:2: Ungültige Adresse \"[::1]:65536\" für rtu-listen (IP-ADRESSE:PORT, z. B. 127.0.0.1:502 "
             "oder [::1]:502)."}},
        FaultCase{"DeviceServerWithSpace", "rtu-tcp = device server:4001\n",
            {"site.conf:1: Ungültige Adresse \"device server:4001\" für rtu-tcp (HOST:PORT, z. B. 192.168.1.30:4001).",
                "Keine Busseite angegeben: port = SCHNITTSTELLE oder rtu-tcp = HOST:PORT."}},
        FaultCase{"PrefixTooLong", kPort + "client = 10.0.0.0/33 read\n",
            {"site.conf:2: Ungültige Adresse \"10.0.0.0/33\" für client (IPv4 oder IPv6, Präfix bis 32 bzw. 128, z. B. "
             "192.168.1.0/24)."}},
        FaultCase{"UnknownRole", kPort + "client = 10.0.0.1 admin\n",
            {"site.conf:2: Unbekannte Rolle \"admin\" für client (read, operate oder service)."}},
        FaultCase{"UnknownPriority", kPort + "client = 10.0.0.1 read urgent\n",
            {"site.conf:2: Unbekannte Priorität \"urgent\" für client (high, normal oder low)."}},
        FaultCase{"ClientWithoutRole", kPort + "client = 10.0.0.1\n",
            {"site.conf:2: Ungültige Angabe \"10.0.0.1\" für client (ADRESSE[/PRÄFIX] ROLLE [PRIORITÄT])."}},
        FaultCase{"SameClientTwice", kPort + "client = 10.0.0.0/8 read\nclient = 10.0.0.0/8 service\n",
            {"site.conf:3: Für 10.0.0.0/8 gibt es schon eine client-Angabe (10.0.0.0/8)."}},
        FaultCase{"NoBus", "queue = 4\n", {"Keine Busseite angegeben: port = SCHNITTSTELLE oder rtu-tcp = HOST:PORT."}},
        FaultCase{"TwoBuses", kPort + "rtu-tcp = 192.168.1.30:4001\n",
            {"site.conf:2: port und rtu-tcp schließen einander aus: genau eine Busseite angeben."}},
        FaultCase{"Rs485OverADeviceServer", "rs485 = yes\nrtu-tcp = 192.168.1.30:4001\n",
            {"site.conf:1: rs485 gilt nur für eine serielle Schnittstelle (port), nicht für rtu-tcp."}},
        FaultCase{"OneAddressForTwoFronts", kPort + "listen = 127.0.0.1:502\nmonitor = 127.0.0.1:502\n",
            {"site.conf:3: 127.0.0.1:502 ist schon für listen vergeben."}},
        FaultCase{"LineTooLong", kPort + "audit = " + std::string(5000, 'a') + "\nqueue = x\n",
            {"site.conf:2: Die Zeile ist länger als 4096 Bytes.",
                "site.conf:3: Ungültiger Wert \"x\" für queue (1 bis 256)."}},
        FaultCase{"NulByte", kPort + std::string("queue = 4\0\n", 11),
            {"site.conf:2: Die Zeile enthält ein Nullzeichen (keine Textdatei?)."}},
        FaultCase{
            "NotUtf8", kPort + "audit = /var/log/k\xE4mm.log\n", {"site.conf:2: Die Zeile ist kein gültiges UTF-8."}}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(ServeConfigTest, ReadsTheDocumentedExample)
{
    TServeConfig config;
    config.ParseText("\xEF\xBB\xBF# bus side\r\n"
                     "port = /dev/ttyUSB0           # serial port\r\n"
                     "baud = 19200\n"
                     "parity = even\n"
                     "rs485 = yes\n"
                     "rs485-delay-before-ms = 1\n"
                     "rs485-delay-after-ms = 2\n"
                     "\n"
                     "\tlisten = 127.0.0.1:502\n"
                     "listen = [::1]:1502\n"
                     "rtu-listen = 127.0.0.1:5021\n"
                     "monitor = 127.0.0.1:5020\n"
                     "max-connections = 8\n"
                     "queue = 4\n"
                     "max-wait-ms = 700\n"
                     "read-retries = 2\n"
                     "broadcast = yes\n"
                     "audit = /var/log/korvante/kmm-serve-audit.log\n"
                     "client = 192.168.1.20 operate high      # the energy manager\n"
                     "client = 192.168.1.0/24 read\n"
                     "client = fd00::/8 service low",
        "site.conf");
    const ServeSettings& s = config.Finish();
    ASSERT_EQ(config.Faults(), Faults{});
    EXPECT_EQ(s.port, "/dev/ttyUSB0");
    EXPECT_EQ(kLineSpeeds[s.lineSpeed].baudRate, 19200U);
    EXPECT_STREQ(kLineFormats[s.lineFormat].name, "8E1");
    EXPECT_TRUE(s.rs485);
    EXPECT_EQ(s.rs485DelayBeforeMs, 1U);
    EXPECT_EQ(s.rs485DelayAfterMs, 2U);
    EXPECT_EQ(s.listen, (std::vector<ServeEndpoint>{{"127.0.0.1", 502}, {"::1", 1502}}));
    EXPECT_EQ(s.rtuListen, (std::vector<ServeEndpoint>{{"127.0.0.1", 5021}}));
    ASSERT_TRUE(s.monitor.has_value());
    EXPECT_EQ(*s.monitor, (ServeEndpoint{"127.0.0.1", 5020}));
    EXPECT_EQ(s.maxConnections, 8U);
    EXPECT_EQ(s.queue, 4U);
    EXPECT_EQ(s.maxWaitMs, 700U);
    EXPECT_EQ(s.readRetries, 2U);
    EXPECT_TRUE(s.broadcast);
    EXPECT_EQ(s.audit, "/var/log/korvante/kmm-serve-audit.log");
    ASSERT_EQ(s.clients.size(), 3U);
    IpNetwork manager;
    ASSERT_TRUE(ParseIpNetwork("192.168.1.20", manager));
    EXPECT_EQ(s.clients[0].network, manager);
    EXPECT_EQ(s.clients[0].role, ServeRole::Operate);
    EXPECT_EQ(s.clients[0].priority, ServePriority::High);
    EXPECT_EQ(s.clients[1].role, ServeRole::Read);
    EXPECT_EQ(s.clients[1].priority, ServePriority::Normal);
    EXPECT_EQ(s.clients[2].written, "fd00::/8");
    EXPECT_EQ(s.clients[2].priority, ServePriority::Low);
}

TEST(ServeConfigTest, OptionsReplaceSingleValuedSettingsAndAddToRepeatableOnes)
{
    TServeConfig config;
    config.ParseText("port = /dev/ttyS1\nqueue = 4\nlisten = 127.0.0.1:502\n", "site.conf");
    config.ApplyOption("queue", "8");
    config.ApplyOption("listen", "127.0.0.1:1502");
    config.ApplyOption("max-connections", "0");
    config.ApplyOption("lsiten", "127.0.0.1:1");
    const ServeSettings& s = config.Finish();
    EXPECT_EQ(s.queue, 8U);
    EXPECT_EQ(s.listen, (std::vector<ServeEndpoint>{{"127.0.0.1", 502}, {"127.0.0.1", 1502}}));
    EXPECT_EQ(config.Faults(),
        (Faults{"Ungültiger Wert \"0\" für --max-connections (1 bis 1000).", "Unbekannte Einstellung \"--lsiten\"."}));
}

TEST(ServeConfigTest, DescribesTheEffectiveSettingsInTheFilesOwnFormat)
{
    TServeConfig config;
    config.ParseText("rtu-tcp = 192.168.1.30:4001\nmonitor = [::1]:5020\nclient = 10.8.0.0/16 service\n", "a.conf");
    const ServeSettings first = config.Finish();
    const std::string described = TServeConfig::Describe(first);
    EXPECT_NE(described.find("listen = 127.0.0.1:502\n"), std::string::npos) << described;
    EXPECT_NE(described.find("client = 10.8.0.0/16 service normal\n"), std::string::npos) << described;

    TServeConfig again;
    again.ParseText(described, "described");
    const ServeSettings second = again.Finish();
    EXPECT_EQ(again.Faults(), Faults{});
    EXPECT_EQ(TServeConfig::Describe(second), described);
    EXPECT_EQ(second.rtuTcp, first.rtuTcp);
    EXPECT_EQ(second.monitor, first.monitor);
    EXPECT_EQ(second.clients, first.clients);
}

TEST(ServeConfigTest, AFileOfJunkGivesABoundedListOfFaults)
{
    std::string junk;
    for (int k = 0; k < 1000; ++k)
        junk += "\x01\x02 garbage " + std::to_string(k) + "\n";
    const Faults faults = FaultsOf(junk);
    ASSERT_EQ(faults.size(), TServeConfig::kMaxFaults + 1);
    EXPECT_EQ(faults.front(), "site.conf:1: Die Zeile hat nicht die Form NAME = WERT.");
    EXPECT_EQ(faults.back(), "… und 951 weitere Fehler.");
}

class ServeConfigFileTest : public testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::path(testing::TempDir())
        / (std::string("serve-config-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Writes the file `name` (UTF-8) and gives its path as UTF-8.
    std::string Write(const std::string& name, const std::string& text)
    {
        const auto path = dir / std::filesystem::path(std::u8string(name.begin(), name.end()));
        std::ofstream(path, std::ios::binary) << text;
        return Utf8(path);
    }
};

TEST_F(ServeConfigFileTest, ReadsAFileAndNamesItInItsFaults)
{
    const std::string path = Write("kmm-serve-Jürgen-北站.conf", "port = /dev/ttyS1\nqueue = 0\n");
    TServeConfig config;
    config.ReadFile(path);
    config.Finish();
    EXPECT_EQ(config.Faults(), Faults{path + ":2: Ungültiger Wert \"0\" für queue (1 bis 256)."});
    EXPECT_EQ(config.Settings().config, path);
}

TEST_F(ServeConfigFileTest, RefusesAMissingFileAndOneOverAMebibyte)
{
    const std::string big = Write("big.conf", std::string(TServeConfig::kMaxFileBytes + 1, '#'));
    const std::string fits = Write("fits.conf", kPort + std::string(TServeConfig::kMaxFileBytes - kPort.size(), '\n'));
    for (const auto& [path, fault] :
        {std::pair{(dir / "missing.conf").string(), std::string("kann nicht gelesen werden")},
            std::pair{big, std::string("ist größer als 1 MiB")}, std::pair{fits, std::string()}}) {
        TServeConfig config;
        config.ReadFile(path);
        config.Finish();
        if (fault.empty()) {
            EXPECT_EQ(config.Faults(), Faults{}) << path;
            continue;
        }
        ASSERT_FALSE(config.Faults().empty()) << path;
        EXPECT_NE(config.Faults().front().find(path), std::string::npos) << config.Faults().front();
        EXPECT_NE(config.Faults().front().find(fault), std::string::npos) << config.Faults().front();
    }
}

TEST_F(ServeConfigFileTest, CheckFindsAnAuditFileThatCannotBeWritten)
{
    for (const auto& [audit, sound] : {std::pair{(dir / "audit.log").string(), true},
             std::pair{(dir / "no-such-folder" / "audit.log").string(), false}}) {
        TServeConfig config;
        config.ParseText(kPort + "audit = " + audit + "\n", "site.conf");
        config.Finish();
        config.CheckFiles();
        ASSERT_EQ(config.Faults().empty(), sound) << audit;
        if (!sound) {
            EXPECT_NE(config.Faults().front().find("site.conf:2: Die Audit-Datei"), std::string::npos)
                << config.Faults().front();
        }
        EXPECT_FALSE(std::filesystem::exists(audit)) << "the check created " << audit;
    }
}

} // namespace
