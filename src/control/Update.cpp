#include "Update.h"

#include <limits>
#include <system_error>

#include "FilePath.h"
#include "Text.h"

EFileError::EFileError(const std::filesystem::path& path)
    : std::runtime_error(FillText(TrText("EFileError", "Datei \"%1\" kann nicht geöffnet werden."), {Utf8(path)}))
    , path_(path)
{ }

TUpdate::TUpdate(ProgressSink progress)
    : progressBar(std::move(progress))
{ }

bool TUpdate::HasProgressBar() const
{
    return progressBar.setMaximum && progressBar.setPosition;
}

bool TUpdate::Load(const std::filesystem::path& path)
{
    if (file.is_open())
        file.close();
    file.clear();
    if (!HasProgressBar())
        return false;

    // A directory opens as a stream on this platform but cannot be read: refuse it like a missing file.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw EFileError(path);
    file.open(path, std::ios::binary);
    if (!file.is_open()) {
        file.clear();
        throw EFileError(path);
    }

    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    // An empty file has nothing to send, and a longer one than the 32-bit byte position
    // can count would overflow the progress: both count as damaged.
    if (length <= 0 || length > std::numeric_limits<int32_t>::max() || length % kBlockSize != 0)
        return false;

    content.resize(static_cast<size_t>(length));
    file.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(length));
    if (file.gcount() != static_cast<std::streamsize>(length))
        return false;

    position = 0;
    progressBar.setMaximum(static_cast<int>(length));
    progressBar.setPosition(0);
    return true;
}

bool TUpdate::HasMore() const
{
    return static_cast<size_t>(position) < content.size();
}

bool TUpdate::NextBlock(TRegister& registers)
{
    if (!file.is_open() || !HasProgressBar())
        return false;
    if (!HasMore()) {
        Release();
        return false;
    }
    if (!registers.SetBytes(kFirmwareBlockRow, content.data() + position, kBlockSize))
        return false;
    position += kBlockSize;
    progressBar.setPosition(position);
    return true;
}

bool TUpdate::Rewind(int32_t block)
{
    if (!file.is_open() || !HasProgressBar() || block < 0 || block > Size() / kBlockSize)
        return false;
    position = block * kBlockSize;
    progressBar.setPosition(position);
    return true;
}

void TUpdate::Release()
{
    if (file.is_open())
        file.close();
    file.clear();
    if (progressBar.setPosition)
        progressBar.setPosition(0);
}
