#include "TlsFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Text.h"

namespace {

constexpr const char* kContext = "TlsFiles";
constexpr size_t kMaxPassphrase = 1024;

std::string Say(const char* text, std::initializer_list<std::string> values)
{
    return FillText(TrText(kContext, text), values);
}

} // namespace

bool CheckSecretFile(const std::string& setting, const std::string& path, std::string& fault)
{
    if (path.empty()) {
        fault = Say(KMM_TEXT("TlsFiles", "%1: keine Datei angegeben."), {setting});
        return false;
    }
    struct stat info { };
    if (stat(path.c_str(), &info) != 0) {
        fault = Say(KMM_TEXT("TlsFiles", "%1: %2 lässt sich nicht lesen (%3)."), {setting, path, std::strerror(errno)});
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        fault = Say(KMM_TEXT("TlsFiles", "%1: %2 ist keine Datei."), {setting, path});
        return false;
    }
#ifndef _WIN32
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        fault = Say(KMM_TEXT("TlsFiles",
                        "%1: %2 ist für Gruppe oder andere zugänglich (Rechte %3); der Gateway startet so nicht (chmod "
                        "600 %2)."),
            {setting, path, mode});
        return false;
    }
#endif
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        fault = Say(KMM_TEXT("TlsFiles", "%1: %2 lässt sich nicht lesen (%3)."), {setting, path, std::strerror(errno)});
        return false;
    }
    return true;
}

bool ReadPassphraseFile(const std::string& path, std::string& passphrase, std::string& fault)
{
    const char* setting = "tls-key-passphrase-file";
    if (!CheckSecretFile(setting, path, fault))
        return false;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    std::getline(file, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty() || line.size() > kMaxPassphrase) {
        fault = Say(KMM_TEXT("TlsFiles", "%1: %2 enthält in der ersten Zeile kein Passwort (1 bis 1024 Zeichen)."),
            {setting, path});
        return false;
    }
    passphrase = line;
    return true;
}
