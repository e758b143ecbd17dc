#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

// A fresh folder whose name lies outside every ANSI code page (as a Windows user's folder may),
// removed with its content at the end; one per process, as tests may run in two builds at once.
class UnicodeFolder {
public:
    explicit UnicodeFolder(const char* tag)
        : path(std::filesystem::temp_directory_path()
            / (std::u8string(u8"kmm-") + reinterpret_cast<const char8_t*>(tag) + u8"-"
                + reinterpret_cast<const char8_t*>(std::to_string(::getpid()).c_str()) + u8" Jürgen Ø 北站"))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~UnicodeFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    UnicodeFolder(const UnicodeFolder&) = delete;
    UnicodeFolder& operator=(const UnicodeFolder&) = delete;

    // The one file in the folder, or an empty path when there is none or more than one.
    std::filesystem::path OnlyFile() const
    {
        std::filesystem::path found;
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            found = entry.path();
            ++count;
        }
        return count == 1 ? found : std::filesystem::path();
    }

    const std::filesystem::path path;
};
