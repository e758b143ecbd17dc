#pragma once
#include <QString>
#include <optional>

// The user interface's language: German (the source texts) unless the user chose English.
// Never taken from the system's locale, so a German technician on an English system keeps
// the German window.
enum class TLanguage { German, English };

// "de" or "en" (any case, surrounding blanks ignored); nothing for anything else.
std::optional<TLanguage> LanguageFromCode(const QString& code);
QString LanguageCode(TLanguage language);

// The first given of: the command line's --lang, the environment's KMM_LANG, what the user
// chose last time; German when none is given. A given but unknown code is an error for the
// command line; from the environment or a remembered choice it is passed over.
struct TLanguageChoice {
    TLanguage language = TLanguage::German;
    QString error; // set when the command line's code is unknown
};
TLanguageChoice ChooseLanguage(
    const std::optional<QString>& option, const QString& environment, const QString& remembered);

// Installs the language for the whole program: Qt's tr() and the layers' TrText. Switching
// sends every widget a LanguageChange event. False (and German) when the English texts could
// not be loaded. Before the application object exists only TrText follows; install again once
// it does.
bool InstallLanguage(TLanguage language);
TLanguage InstalledLanguage();
