#pragma once
#include <QString>
#include <QTranslator>
#include <cstring>

// Stands in for the English of the layers' tables (catalog labels, value texts, the traffic
// monitor's columns): answers every text of those contexts with kMark before the German, so that
// a test sees exactly which of them the window passes through translation. Install it after
// InstallLanguage(English); the layers only ask it while English is installed.
class TMarkingTranslator : public QTranslator {
public:
    static constexpr const char* kMark = "EN ";

    QString translate(const char* context, const char* source, const char*, int) const override
    {
        for (const char* marked : {"ValueTexts", "Catalog", "TTraffic"}) {
            if (std::strcmp(context, marked) == 0)
                return QString::fromLatin1(kMark) + QString::fromUtf8(source);
        }
        return QString();
    }
    bool isEmpty() const override { return false; }
};
