#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Update.h"

namespace fs = std::filesystem;

namespace {

// Records every call of the progress bar so tests can check maximum and position.
struct ProgressLog {
    std::vector<int64_t> maxima;
    std::vector<int64_t> positions;

    ProgressSink Sink()
    {
        return ProgressSink{[this](int64_t v) { maxima.push_back(v); }, [this](int64_t v) { positions.push_back(v); }};
    }
};

// A path as UTF-8 text on every platform, for messages and traces.
std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

ByteArray Pattern(size_t n, uint8_t salt)
{
    ByteArray bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + salt);
    return bytes;
}

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir())
            / ("kmm-update-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path WriteFile(const fs::path& name, const ByteArray& bytes)
    {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Row 71 as it would travel; BuildWriteData ignores the valid flag that a block never gets.
    static ByteArray Row71(TRegister& registers)
    {
        ByteArray out;
        EXPECT_TRUE(registers.BuildWriteData(out, 503, 32));
        return out;
    }

    fs::path dir;
    ProgressLog progress;
    TRegister registers;
};

TEST_F(UpdateTest, LoadAcceptsOnlyNonEmptyMultiplesOf64)
{
    struct Case {
        size_t length;
        bool loads;
    };
    const Case cases[] = {{0, false}, {1, false}, {63, false}, {64, true}, {100, false}, {128, true}, {130, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ProgressLog log;
        TUpdate update(log.Sink());
        EXPECT_EQ(update.Load(WriteFile("image.bin", Pattern(c.length, 1))), c.loads);
        EXPECT_EQ(update.HasMore(), c.loads);
        if (c.loads) {
            EXPECT_EQ(log.maxima, std::vector<int64_t>{static_cast<int64_t>(c.length)});
            EXPECT_EQ(log.positions, std::vector<int64_t>{0});
        } else {
            EXPECT_TRUE(log.maxima.empty());
            EXPECT_TRUE(log.positions.empty());
            EXPECT_FALSE(update.NextBlock(registers));
        }
    }
}

// The bootloader's block number (row 74) is 16 bits: an image of more blocks is refused by its
// length alone, however large, before a byte of it is read. The files are sparse.
TEST_F(UpdateTest, ImageOfMoreBlocksThanTheBootloaderCountsIsRefusedWithoutReadingIt)
{
    constexpr uintmax_t kGiB = uintmax_t{1} << 30;
    const struct {
        uintmax_t length;
        bool loads;
        TUpdate::Refusal refusal;
    } cases[] = {
        {65535 * 64, true, TUpdate::Refusal::None},
        {65535 * 64 + 1, false, TUpdate::Refusal::TooLarge},
        {65536 * 64, false, TUpdate::Refusal::TooLarge},
        {2 * kGiB, false, TUpdate::Refusal::TooLarge}, // one past the 32-bit byte position
        {6 * kGiB, false, TUpdate::Refusal::TooLarge},
        {6 * kGiB + 1, false, TUpdate::Refusal::TooLarge},
        {100, false, TUpdate::Refusal::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const fs::path path = dir / "image.bin";
        {
            std::ofstream touch(path, std::ios::binary | std::ios::trunc);
        }
        fs::resize_file(path, c.length);
        {
            // A loaded image stays open, and Windows removes no open file.
            ProgressLog log;
            TUpdate update(log.Sink());
            EXPECT_EQ(update.Load(path), c.loads);
            EXPECT_EQ(update.LastRefusal(), c.refusal);
            EXPECT_EQ(update.Size(), c.loads ? static_cast<int64_t>(c.length) : 0);
            EXPECT_EQ(update.HasMore(), c.loads);
            EXPECT_EQ(
                log.maxima, c.loads ? std::vector<int64_t>{static_cast<int64_t>(c.length)} : std::vector<int64_t>{});
        }
        fs::remove(path);
    }
}

TEST_F(UpdateTest, LastBlockOfTheLargestImageGoesOutAndTheProgressReachesItsLength)
{
    constexpr int64_t kLength = TUpdate::kMaxBlocks * TUpdate::kBlockSize;
    ByteArray image(static_cast<size_t>(kLength), 0);
    image[kLength - 1] = 0x5A;
    TUpdate update(progress.Sink());
    ASSERT_TRUE(update.Load(WriteFile("largest.bin", image)));
    ASSERT_TRUE(update.Rewind(TUpdate::kMaxBlocks - 1));
    ASSERT_TRUE(update.NextBlock(registers));
    EXPECT_EQ(Row71(registers).back(), 0x5A);
    EXPECT_FALSE(update.HasMore());
    EXPECT_EQ(progress.positions.back(), kLength);
    EXPECT_FALSE(update.Rewind(TUpdate::kMaxBlocks + 1));
}

TEST_F(UpdateTest, ImageOf128BytesYieldsTwoBlocksInFileOrderThenReleases)
{
    const ByteArray image = Pattern(128, 3);
    TUpdate update(progress.Sink());
    ASSERT_TRUE(update.Load(WriteFile("image.bin", image)));

    ASSERT_TRUE(update.NextBlock(registers));
    EXPECT_EQ(Row71(registers), ByteArray(image.begin(), image.begin() + 64));
    EXPECT_TRUE(update.HasMore());
    ASSERT_TRUE(update.NextBlock(registers));
    EXPECT_EQ(Row71(registers), ByteArray(image.begin() + 64, image.end()));
    EXPECT_FALSE(update.HasMore());
    EXPECT_TRUE(update.IsHeld());

    EXPECT_FALSE(update.NextBlock(registers));
    EXPECT_FALSE(update.IsHeld());
    EXPECT_EQ(Row71(registers), ByteArray(image.begin() + 64, image.end()));
    EXPECT_EQ(progress.maxima, std::vector<int64_t>{128});
    EXPECT_EQ(progress.positions, (std::vector<int64_t>{0, 64, 128, 0}));
}

TEST_F(UpdateTest, LoadWhileHeldClosesTheOldFileAndStartsAgain)
{
    TUpdate update(progress.Sink());
    ASSERT_TRUE(update.Load(WriteFile("first.bin", Pattern(128, 1))));
    ASSERT_TRUE(update.NextBlock(registers));

    const ByteArray second = Pattern(64, 9);
    ASSERT_TRUE(update.Load(WriteFile("second.bin", second)));
    EXPECT_EQ(update.Position(), 0);
    ASSERT_TRUE(update.NextBlock(registers));
    EXPECT_EQ(Row71(registers), second);
    EXPECT_FALSE(update.HasMore());
    EXPECT_EQ(progress.maxima, (std::vector<int64_t>{128, 64}));
    EXPECT_EQ(progress.positions, (std::vector<int64_t>{0, 64, 0, 64}));
}

TEST_F(UpdateTest, NextBlockAfterReleaseFailsThoughDataRemain)
{
    TUpdate update(progress.Sink());
    ASSERT_TRUE(update.Load(WriteFile("image.bin", Pattern(128, 1))));
    update.Release();
    EXPECT_TRUE(update.HasMore());
    EXPECT_FALSE(update.NextBlock(registers));
    EXPECT_EQ(update.Position(), 0);
    EXPECT_EQ(progress.positions, (std::vector<int64_t>{0, 0}));
}

TEST_F(UpdateTest, HolderWithoutProgressBarRefusesToLoad)
{
    TUpdate update(ProgressSink{});
    EXPECT_FALSE(update.Load(WriteFile("image.bin", Pattern(64, 1))));
    EXPECT_FALSE(update.IsHeld());
    EXPECT_FALSE(update.NextBlock(registers));
}

TEST_F(UpdateTest, PathsThatCannotBeOpenedThrowNamingThePathAndHoldNothing)
{
    const fs::path paths[] = {dir / "missing.bin", dir, dir / "missing-dir" / "image.bin"};
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        TUpdate update(progress.Sink());
        ASSERT_TRUE(update.Load(WriteFile("held.bin", Pattern(64, 1))));
        try {
            update.Load(path);
            ADD_FAILURE() << "no EFileError";
        } catch (const EFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Datei \"" + path.string() + "\" kann nicht geöffnet werden.");
            EXPECT_EQ(e.Path(), path);
        }
        EXPECT_FALSE(update.IsHeld());
        EXPECT_FALSE(update.NextBlock(registers));
    }
}

// Names the ANSI code page of a Western Windows cannot spell: they open only if the path travels
// as UTF-16 there, and the error message still carries them as UTF-8.
const char8_t* const kUnicodeNames[] = {u8"Jürgen/Ladesteuerung v5.bin", u8"Łódź Прошивка/Ladesteuerung v5.bin"};

TEST_F(UpdateTest, ImageWhosePathHasUmlautsAndSpacesLoads)
{
    for (const char8_t* name : kUnicodeNames) {
        const fs::path relative(name);
        SCOPED_TRACE(Utf8(relative));
        const ByteArray image = Pattern(128, 5);
        const fs::path path = WriteFile(relative, image);
        ASSERT_TRUE(fs::exists(path));
        TUpdate update(progress.Sink());
        ASSERT_TRUE(update.Load(path));
        ASSERT_TRUE(update.NextBlock(registers));
        EXPECT_EQ(Row71(registers), ByteArray(image.begin(), image.begin() + 64));
    }
}

TEST_F(UpdateTest, MissingFileWithUmlautsIsNamedInUtf8)
{
    for (const char8_t* name : kUnicodeNames) {
        const fs::path path = dir / fs::path(name).replace_filename("fehlt v5.bin");
        fs::create_directories(path.parent_path());
        const std::string folder = Utf8(fs::path(name).parent_path());
        SCOPED_TRACE(folder);
        TUpdate update(progress.Sink());
        try {
            update.Load(path);
            ADD_FAILURE() << "no EFileError";
        } catch (const EFileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(folder), std::string::npos) << message;
            EXPECT_TRUE(message.ends_with("fehlt v5.bin\" kann nicht geöffnet werden.")) << message;
            EXPECT_EQ(e.Path(), path);
        }
    }
}

#ifndef _WIN32
// Root reads any file regardless of its mode, so the check runs in a child that gives up root first.
// Windows has no mode bits that stop reading.
TEST_F(UpdateTest, FileWithoutReadPermissionThrows)
{
    const fs::path path = WriteFile("locked.bin", Pattern(64, 1));
    fs::permissions(path, fs::perms::none);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(2);
            ProgressLog log;
            TUpdate update(log.Sink());
            try {
                update.Load(path);
            } catch (const EFileError&) {
                std::_Exit(update.IsHeld() ? 3 : 0);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
