#pragma once
#include <string>

// The gateway's secrets on disk: a private key or its passphrase file is used only when it is a
// regular file that neither the group nor others may read. Each returns false with one German line.
bool CheckSecretFile(const std::string& setting, const std::string& path, std::string& fault);
// The passphrase is the file's first line without its line end; the file must pass CheckSecretFile.
bool ReadPassphraseFile(const std::string& path, std::string& passphrase, std::string& fault);
