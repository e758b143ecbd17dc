#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

// Opens a file by its full Unicode name: narrow fopen would read the name in Windows' ANSI code page.
// Null with errno set when it cannot, as std::fopen.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// The path as UTF-8 on every platform; path::string() would give the ANSI code page on Windows.
std::string Utf8(const std::filesystem::path& path);
