#include "TlsFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

class TlsFiles : public testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("kmm-tls-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const char* name, const std::string& text, unsigned mode)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
        return path;
    }

    std::filesystem::path dir;
};

TEST_F(TlsFiles, KeyIsAcceptedOnlyWhenNeitherGroupNorOthersMayReadIt)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no group and others to read them";
#endif
    struct Mode {
        unsigned mode;
        bool accepted;
    };
    for (const Mode m : {Mode{0600, true}, Mode{0400, true}, Mode{0640, false}, Mode{0604, false}, Mode{0620, false},
             Mode{0644, false}}) {
        const std::string path = Write("key.pem", "-----BEGIN PRIVATE KEY-----\n", m.mode);
        std::string fault;
        EXPECT_EQ(CheckSecretFile("tls-key", path, fault), m.accepted) << std::oct << m.mode;
        if (!m.accepted) {
            EXPECT_NE(fault.find("tls-key"), std::string::npos) << fault;
            EXPECT_NE(fault.find("chmod 600"), std::string::npos) << fault;
        }
    }
}

TEST_F(TlsFiles, MissingKeyOrADirectoryIsRefused)
{
    std::string fault;
    EXPECT_FALSE(CheckSecretFile("tls-key", (dir / "none.pem").string(), fault));
    EXPECT_NE(fault.find("none.pem"), std::string::npos) << fault;
    EXPECT_FALSE(CheckSecretFile("tls-key", dir.string(), fault));
    EXPECT_FALSE(CheckSecretFile("tls-key", "", fault));
}

TEST_F(TlsFiles, PassphraseIsTheFirstLine)
{
    std::string passphrase;
    std::string fault;
    EXPECT_TRUE(ReadPassphraseFile(Write("pass", "geheim 1\r\nzweite Zeile\n", 0600), passphrase, fault)) << fault;
    EXPECT_EQ(passphrase, "geheim 1");
}

TEST_F(TlsFiles, PassphraseFileMustBePrivateAndNotEmpty)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no group and others to read them";
#endif
    std::string passphrase = "unchanged";
    std::string fault;
    EXPECT_FALSE(ReadPassphraseFile(Write("open", "geheim\n", 0644), passphrase, fault));
    EXPECT_FALSE(ReadPassphraseFile(Write("empty", "\n", 0600), passphrase, fault));
    EXPECT_FALSE(ReadPassphraseFile(Write("long", std::string(2000, 'x'), 0600), passphrase, fault));
    EXPECT_EQ(passphrase, "unchanged");
}

} // namespace
