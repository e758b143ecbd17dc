#include "IpNetwork.h"

#include <gtest/gtest.h>

namespace {

TEST(IpNetworkTest, ParsesAddressesAndNetworksOfBothFamilies)
{
    const struct {
        const char* text;
        bool ok;
        uint8_t prefix;
    } cases[] = {
        {"192.168.1.20", true, 128},
        {"192.168.1.0/24", true, 120},
        {"0.0.0.0/0", true, 96},
        {"::1", true, 128},
        {"fd00::/8", true, 8},
        {"2001:db8::ff00:42:8329", true, 128},
        {"::ffff:10.0.0.1", true, 128},
        {"1:2:3:4:5:6:7:8", true, 128},
        {"192.168.1.0/33", false, 0},
        {"192.168.1", false, 0},
        {"192.168.1.256", false, 0},
        {"1:2:3:4:5:6:7:8:9", false, 0},
        {"1::2::3", false, 0},
        {"fd00::/129", false, 0},
        {"host.example", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        IpNetwork network;
        ASSERT_EQ(ParseIpNetwork(c.text, network), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(network.prefix, c.prefix) << c.text;
        }
    }
    IpNetwork mapped;
    IpNetwork dotted;
    ASSERT_TRUE(ParseIpNetwork("::ffff:10.0.0.1", mapped));
    ASSERT_TRUE(ParseIpNetwork("10.0.0.1", dotted));
    EXPECT_EQ(mapped, dotted);
}

TEST(IpNetworkTest, AnAddressLiesInTheNetworksItsPrefixMatches)
{
    IpNetwork site;
    IpNetwork v6;
    IpNetwork any;
    ASSERT_TRUE(ParseIpNetwork("192.168.1.0/24", site));
    ASSERT_TRUE(ParseIpNetwork("fd00::/8", v6));
    ASSERT_TRUE(ParseIpNetwork("0.0.0.0/0", any));
    const struct {
        const char* address;
        bool inSite, inV6, inAny, loopback;
    } cases[] = {
        {"192.168.1.77", true, false, true, false},
        {"192.168.2.1", false, false, true, false},
        {"fd12::1", false, true, false, false},
        {"127.0.0.1", false, false, true, true},
        {"127.8.0.1", false, false, true, true},
        {"::1", false, false, false, true},
    };
    for (const auto& c : cases) {
        IpNetwork address;
        ASSERT_TRUE(ParseIpNetwork(c.address, address)) << c.address;
        EXPECT_EQ(InNetwork(address, site), c.inSite) << c.address;
        EXPECT_EQ(InNetwork(address, v6), c.inV6) << c.address;
        EXPECT_EQ(InNetwork(address, any), c.inAny) << c.address;
        EXPECT_EQ(IsLoopback(address), c.loopback) << c.address;
    }
}

TEST(IpNetworkTest, EndpointsNeedAPortAndBracketsAroundIpv6)
{
    const struct {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1:502", true, "127.0.0.1", 502},
        {"[::1]:5020", true, "::1", 5020},
        {"gateway.local:4001", true, "gateway.local", 4001},
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"::1:502", false, "", 0},
        {"[nonsense]:502", false, "", 0},
        {":502", false, "", 0},
    };
    for (const auto& c : cases) {
        ServeEndpoint endpoint;
        ASSERT_EQ(ParseEndpoint(c.text, endpoint), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(endpoint.host, c.host);
            EXPECT_EQ(endpoint.port, c.port);
        }
    }
}

} // namespace
