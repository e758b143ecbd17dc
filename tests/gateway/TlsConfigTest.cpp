#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ServeConfig.h"

namespace {

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

TEST(TlsConfig, ReadsTheTlsSettingsAndItsRoles)
{
    TServeConfig config;
    config.ParseText("port = /dev/ttyUSB0\n"
                     "tls = 0.0.0.0\n"
                     "tls = [::1]:8802\n"
                     "tls-ca = /etc/kmm/site-ca.crt\ntls-cert = /etc/kmm/gw.crt\ntls-key = /etc/kmm/gw.key\n"
                     "role = meter functions=3 units=1-10 addresses=1-140\n"
                     "role-map = EnergyManager operate\n"
                     "tls-no-role = meter\n",
        "site.conf");
    const ServeSettings& s = config.Finish();
    ASSERT_TRUE(config.Faults().empty()) << Joined(config.Faults());
    ASSERT_EQ(s.tls.size(), 2u);
    EXPECT_EQ(s.tls[0], (ServeEndpoint{"0.0.0.0", 802}));
    EXPECT_EQ(s.tls[1], (ServeEndpoint{"::1", 8802}));
    EXPECT_EQ(s.tlsKey, "/etc/kmm/gw.key");
    TRoles roles;
    std::vector<std::string> faults;
    ASSERT_TRUE(TServeConfig::RolesOf(s, roles, faults)) << Joined(faults);
    std::string role;
    std::string reason;
    EXPECT_TRUE(roles.RoleOfCertificate("", role, reason));
    EXPECT_EQ(role, "meter");
    EXPECT_TRUE(roles.RoleOfCertificate("EnergyManager", role, reason));
    EXPECT_EQ(role, "operate");

    TServeConfig again;
    again.ParseText(TServeConfig::Describe(s), "described");
    const ServeSettings& described = again.Finish();
    EXPECT_TRUE(again.Faults().empty()) << Joined(again.Faults());
    EXPECT_EQ(described.tls, s.tls);
    EXPECT_EQ(described.roles, s.roles);
    EXPECT_EQ(described.roleMaps, s.roleMaps);
    EXPECT_EQ(described.tlsNoRole, s.tlsNoRole);
}

TEST(TlsConfig, ATlsFrontOpensNoPlainFrontUnlessOneIsNamed)
{
    const std::string files = "tls-ca = /etc/kmm/site-ca.crt\ntls-cert = /etc/kmm/gw.crt\ntls-key = /etc/kmm/gw.key\n";
    // Loopback clients of a plain front are service: beside TLS only when the site asks for it.
    const struct {
        std::string lines;
        std::vector<ServeEndpoint> plain;
    } cases[] = {
        {"", {{"127.0.0.1", 502}}},
        {"tls = 127.0.0.1\n" + files, {}},
        {"tls = 127.0.0.1\nlisten = 127.0.0.1:1502\n" + files, {{"127.0.0.1", 1502}}},
    };
    for (const auto& c : cases) {
        TServeConfig config;
        config.ParseText("port = /dev/ttyUSB0\n" + c.lines, "site.conf");
        const ServeSettings& s = config.Finish();
        ASSERT_TRUE(config.Faults().empty()) << Joined(config.Faults());
        EXPECT_EQ(s.EffectiveListen(), c.plain) << c.lines;
    }
}

TEST(TlsConfig, NamesEachFault)
{
    struct Bad {
        const char* text;
        const char* fault;
    };
    const Bad bads[] = {
        {"tls = 127.0.0.1:802\n", "tls-ca"},
        {"tls = 127.0.0.1:802\ntls-ca = a\ntls-cert = b\n", "tls-key"},
        {"tls = nowhere\n", "site.conf:2"},
        {"role = meter functions=300\n", "site.conf:2"},
        {"role = meter functions=3\nrole = meter units=1\n", "doppelt"},
        {"role-map = EnergyManager operator\n", "operator"},
        {"tls-no-role = nobody\n", "nobody"},
        {"tls-no-role = bad!\n", "site.conf:2"},
    };
    for (const Bad& bad : bads) {
        TServeConfig config;
        config.ParseText(std::string("port = /dev/ttyUSB0\n") + bad.text, "site.conf");
        config.Finish();
        EXPECT_NE(Joined(config.Faults()).find(bad.fault), std::string::npos) << bad.text << Joined(config.Faults());
    }
}

TEST(TlsConfig, CheckRefusesAKeyOthersMayRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no group and others to read them";
#endif
    const auto dir = std::filesystem::temp_directory_path() / ("kmm-tls-config-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string key = (dir / "gw.key").string();
    std::ofstream(key) << "-----BEGIN PRIVATE KEY-----\n";
    std::filesystem::permissions(key, static_cast<std::filesystem::perms>(0644));
    TServeConfig config;
    config.ParseText(
        "port = /dev/ttyUSB0\ntls = 127.0.0.1\ntls-ca = a\ntls-cert = b\ntls-key = " + key + "\n", "site.conf");
    config.Finish();
    ASSERT_TRUE(config.Faults().empty()) << Joined(config.Faults());
    config.CheckFiles();
    EXPECT_NE(Joined(config.Faults()).find("chmod 600"), std::string::npos) << Joined(config.Faults());
    std::filesystem::permissions(key, static_cast<std::filesystem::perms>(0600));
    TServeConfig sound;
    sound.ParseText(
        "port = /dev/ttyUSB0\ntls = 127.0.0.1\ntls-ca = a\ntls-cert = b\ntls-key = " + key + "\n", "site.conf");
    sound.Finish();
    sound.CheckFiles();
    EXPECT_TRUE(sound.Faults().empty()) << Joined(sound.Faults());
    std::filesystem::remove_all(dir);
}

} // namespace
