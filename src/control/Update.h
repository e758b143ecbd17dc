#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "ByteArray.h"
#include "Register.h"

// The window's progress bar, counted in bytes. A sink whose functions are
// empty stands for "no progress bar": the holder then refuses to load or feed.
struct ProgressSink {
    std::function<void(int64_t)> setMaximum;
    std::function<void(int64_t)> setPosition;
};

// Raised by Load when the image file cannot be opened for reading
// (missing, a directory, no read permission). The message names the path in UTF-8.
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const std::filesystem::path& path);
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Holds one firmware image file and hands it out in 64-byte blocks for the firmware block row.
// The file stays open from a successful Load until Release or the next Load.
class TUpdate {
public:
    static constexpr int64_t kBlockSize = 64;
    // The bootloader counts the blocks it took in the 16-bit row 74: a longer image cannot be followed.
    static constexpr int64_t kMaxBlocks = 65535;

    // Why the last Load failed.
    enum class Refusal { None, Damaged, TooLarge };

    explicit TUpdate(ProgressSink progress);

    // Reads the whole file. False for more than kMaxBlocks blocks (TooLarge, judged by the
    // length alone, nothing read), and for a length that is 0 or not a multiple of 64 and
    // for a short read (Damaged); throws EFileError (nothing held) when the file cannot be
    // opened. A path, not a string, so that names outside the ANSI code page open on Windows too.
    bool Load(const std::filesystem::path& path);
    Refusal LastRefusal() const { return refusal; }
    bool HasMore() const;
    // Puts the next block into the firmware block row of registers and advances the progress bar.
    // With no block left it releases the file and fails.
    bool NextBlock(TRegister& registers);
    // Goes back (or forward) to 0-based block `block`, so that NextBlock hands out that block next;
    // false with nothing changed when the file is not held or the block lies beyond the image.
    bool Rewind(int64_t block);
    // Lets the file go and returns the progress bar to 0; the data stay.
    void Release();

    bool IsHeld() const { return file.is_open(); }
    int64_t Position() const { return position; }
    int64_t Size() const { return static_cast<int64_t>(content.size()); }

private:
    bool HasProgressBar() const;

    std::ifstream file;
    ByteArray content;
    ProgressSink progressBar;
    int64_t position = 0;
    Refusal refusal = Refusal::None;
};
