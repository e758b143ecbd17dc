#include "Update.h"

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
    refusal = Refusal::None;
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
    // Judged by the length before anything is read, so that a file of gigabytes costs nothing.
    if (length > kMaxBlocks * kBlockSize) {
        refusal = Refusal::TooLarge;
        return false;
    }
    // An empty file has nothing to send.
    if (length <= 0 || length % kBlockSize != 0) {
        refusal = Refusal::Damaged;
        return false;
    }

    content.resize(static_cast<size_t>(length));
    file.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(length));
    if (file.gcount() != static_cast<std::streamsize>(length)) {
        refusal = Refusal::Damaged;
        return false;
    }

    position = 0;
    progressBar.setMaximum(static_cast<int64_t>(length));
    progressBar.setPosition(0);
    return true;
}

bool TUpdate::HasMore() const
{
    return position < Size();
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

bool TUpdate::Rewind(int64_t block)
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
