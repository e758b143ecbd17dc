#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServeConfig.h"

namespace {

const std::string kPort = "port = /dev/ttyS1\n";

TEST(MetricsConfig, ReadsMetricsAndPollFromFileAndCommandLine)
{
    TServeConfig config;
    config.ParseText(kPort + "metrics = 9502\npoll = 3,5-6\npoll-interval = 30\n", "site.conf");
    config.ApplyOption("poll-interval", "2.5");
    const ServeSettings& s = config.Finish();
    ASSERT_TRUE(config.Faults().empty()) << config.Faults().front();
    ASSERT_TRUE(s.metrics.has_value());
    EXPECT_EQ(*s.metrics, (ServeEndpoint{"127.0.0.1", 9502}));
    EXPECT_EQ(s.poll, (std::vector<uint8_t>{3, 5, 6}));
    EXPECT_EQ(s.pollIntervalUs, 2'500'000);
    const std::string described = TServeConfig::Describe(s);
    EXPECT_NE(described.find("metrics = 127.0.0.1:9502\npoll = 3,5,6\npoll-interval = 2.5\n"), std::string::npos)
        << described;

    TServeConfig off;
    off.ParseText(kPort, "site.conf");
    EXPECT_FALSE(off.Finish().metrics.has_value());
    EXPECT_EQ(TServeConfig::Describe(off.Settings()).find("metrics"), std::string::npos);
}

TEST(MetricsConfig, NamesFaultsOfMetricsAndPollWithTheirLine)
{
    const struct {
        std::string text;
        std::string fault;
    } cases[] = {
        {"metrics = 0.0.0.0\n",
            "site.conf:2: Ungültige Adresse \"0.0.0.0\" für metrics (IP-ADRESSE:PORT, z. B. 127.0.0.1:502 oder "
            "[::1]:502)."},
        {"poll = 1,300\n", "site.conf:2: --poll: \"300\" ist keine Adresse von 1 bis 247 und kein Bereich wie 5-8."},
        {"poll-interval = 0\n", "site.conf:2: --poll-interval: \"0\" ist keine Zeit von 1 bis 86400 Sekunden."},
        {"listen = 127.0.0.1:9502\nmetrics = 127.0.0.1:9502\n",
            "site.conf:3: 127.0.0.1:9502 ist schon für listen vergeben."},
    };
    for (const auto& c : cases) {
        TServeConfig config;
        config.ParseText(kPort + c.text, "site.conf");
        config.Finish();
        EXPECT_EQ(config.Faults(), std::vector<std::string>{c.fault}) << c.text;
    }
}

} // namespace
