#include "Language.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>

#include "Text.h"

namespace {
constexpr const char* kEnglishTexts = ":/i18n/korvante-modbus-master_en.qm";

struct TInstalled {
    std::unique_ptr<QTranslator> translator;
    TLanguage language = TLanguage::German;
};

TInstalled& Installed()
{
    static TInstalled installed;
    return installed;
}
} // namespace

std::optional<TLanguage> LanguageFromCode(const QString& code)
{
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("de"))
        return TLanguage::German;
    if (c == QLatin1String("en"))
        return TLanguage::English;
    return std::nullopt;
}

QString LanguageCode(TLanguage language)
{
    return language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("de");
}

TLanguageChoice ChooseLanguage(
    const std::optional<QString>& option, const QString& environment, const QString& remembered)
{
    TLanguageChoice choice;
    if (option) {
        if (const auto language = LanguageFromCode(*option))
            choice.language = *language;
        else
            choice.error
                = QCoreApplication::translate("Language", "Unbekannte Sprache \"%1\" (de oder en)").arg(*option);
        return choice;
    }
    for (const QString& given : {environment, remembered}) {
        if (const auto language = LanguageFromCode(given)) {
            choice.language = *language;
            return choice;
        }
    }
    return choice;
}

bool InstallLanguage(TLanguage language)
{
    TInstalled& installed = Installed();
    if (installed.translator) {
        QCoreApplication::removeTranslator(installed.translator.get());
        installed.translator.reset();
    }
    installed.language = TLanguage::German;
    SetTextTranslator({});
    if (language == TLanguage::German)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromLatin1(kEnglishTexts)))
        return false;
    // The hook first: the LanguageChange handlers that the installation sets off ask the layers.
    // It asks the translator itself, so that it also serves before the application object exists
    // (the window's command line is read before, where there may be no display).
    SetTextTranslator([english = translator.get()](const char* context, const char* source) {
        const QString text = english->translate(context, source);
        return text.isEmpty() ? std::string(source) : text.toStdString();
    });
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::installTranslator(translator.get());
    installed.translator = std::move(translator);
    installed.language = language;
    return true;
}

TLanguage InstalledLanguage()
{
    return Installed().language;
}
