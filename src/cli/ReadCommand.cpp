#include "ReadCommand.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

#include "Catalog.h"
#include "Console.h"
#include "Csv.h"
#include "KmmCall.h"
#include "LinkOptions.h"
#include "Session.h"

using namespace KmmExit;

namespace {

// The row's text in the chosen language; `raw` the number (or the hex bytes), the same in every language.
QString RowText(const TRegister& registers, const CatalogEntry& entry, bool basic, QString& raw)
{
    uint32_t value = 0;
    if (RawValue(registers, entry, value))
        raw = QString::number(value);
    else
        raw = QString::fromStdString(DisplayText(registers, entry, basic));
    return QString::fromStdString(ShownDisplayText(registers, entry, basic));
}

// The rows that say which controller it is; settings are the catalog's, the rest is status.
bool IsIdentity(const CatalogEntry& entry)
{
    static const char* const kIdentity[] = {"active_software", "identification", "product_type", "software_version",
        "serial_number", "hardware_revision", "brand_name"};
    for (const char* key : kIdentity) {
        if (qstrcmp(entry.key, key) == 0)
            return true;
    }
    return false;
}

QString CsvField(const QString& text)
{
    return QString::fromStdString(CsvCell(text.toStdString(), ','));
}

} // namespace

QList<QCommandLineOption> TReadCommand::Options()
{
    return {
        QCommandLineOption{QStringLiteral("csv"), tr("Ausgabe als CSV.")},
    };
}

int TReadCommand::Run(const KmmCall& call)
{
    TSession& session = *call.session;
    if (const int code = TLinkOptions::Connect(call.options, session); code != kDone)
        return code;
    const TRegister& registers = session.Registers();
    const bool basic = session.IsBasic();
    const bool bootloader = session.IsBootloader();
    const bool json = KmmJson::On();
    const bool csv = call.options.isSet(QStringLiteral("csv"));
    QJsonArray rows;
    QJsonObject identity;
    QJsonObject status;
    QJsonObject settings;
    QString text = csv ? QStringLiteral("key,label,raw,text\n") : QString();
    for (const CatalogEntry& entry : Catalog()) {
        if (!AppliesTo(entry, basic, bootloader) || !registers.IsValid(entry.row))
            continue;
        QString raw;
        const QString shown = RowText(registers, entry, basic, raw);
        const QString key = QString::fromLatin1(entry.key);
        const QString label = QString::fromStdString(ShownLabel(entry, basic));
        if (json) {
            QJsonObject row{{QStringLiteral("key"), key}, {QStringLiteral("label"), label},
                {QStringLiteral("text"), shown}, {QStringLiteral("setting"), IsSetting(entry)}};
            uint32_t value = 0;
            const QJsonValue rawValue
                = RawValue(registers, entry, value) ? QJsonValue(static_cast<qint64>(value)) : QJsonValue(raw);
            row.insert(QStringLiteral("raw"), rawValue);
            rows.append(row);
            (IsSetting(entry) ? settings : IsIdentity(entry) ? identity : status).insert(key, rawValue);
        } else if (csv) {
            text += QStringList{key, CsvField(label), raw, CsvField(shown)}.join(QLatin1Char(',')) + QLatin1Char('\n');
        } else {
            text += QStringLiteral("%1 %2 %3 %4\n")
                        .arg(key.leftJustified(26), label.leftJustified(32), raw.rightJustified(10), shown);
        }
    }
    if (json) {
        KmmJson::Set(QStringLiteral("unit"), session.Slave());
        KmmJson::Set(QStringLiteral("variant"), basic ? QStringLiteral("basic") : QStringLiteral("standard"));
        KmmJson::Set(QStringLiteral("bootloader"), bootloader);
        KmmJson::Set(QStringLiteral("identity"), identity);
        KmmJson::Set(QStringLiteral("status"), status);
        KmmJson::Set(QStringLiteral("settings"), settings);
        KmmJson::Set(QStringLiteral("rows"), rows);
        return kDone;
    }
    Out(text);
    return kDone;
}
