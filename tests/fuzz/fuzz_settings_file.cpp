// The settings file reader on any bytes: it either accepts the file or refuses it with one
// German line, never crashes, and a refused file leaves nothing behind to apply.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "SettingsBackup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TSettingsBackup backup;
    QString reason;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (BackupFromJson(bytes, backup, reason)) {
        if (!reason.isEmpty() || (backup.productType != kStandardProduct && backup.productType != kBasicProduct))
            __builtin_trap();
    } else if (reason.isEmpty() || reason.contains(QLatin1Char('\n'))) {
        __builtin_trap();
    }
    return 0;
}
