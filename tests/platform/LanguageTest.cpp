#include <gtest/gtest.h>

#include <QCoreApplication>
#include <optional>

#include "Language.h"
#include "Text.h"

TEST(LanguageTest, CommandLineThenEnvironmentThenRememberedThenGerman)
{
    struct Case {
        std::optional<QString> option;
        QString environment;
        QString remembered;
        TLanguage expected;
        bool error;
    } const cases[] = {
        {std::nullopt, "", "", TLanguage::German, false},
        {std::nullopt, "", "en", TLanguage::English, false},
        {std::nullopt, "EN ", "de", TLanguage::English, false},
        {std::nullopt, "de", "en", TLanguage::German, false},
        {QString("de"), "en", "en", TLanguage::German, false},
        {QString("en"), "", "", TLanguage::English, false},
        {std::nullopt, "fr", "en", TLanguage::English, false}, // an unknown environment is passed over
        {std::nullopt, "en_US.UTF-8", "", TLanguage::German, false}, // not a locale
        {QString("english"), "en", "", TLanguage::German, true},
    };
    for (const auto& c : cases) {
        const TLanguageChoice choice = ChooseLanguage(c.option, c.environment, c.remembered);
        EXPECT_EQ(choice.language, c.expected) << c.option.value_or("-").toStdString() << "/"
                                               << c.environment.toStdString();
        EXPECT_EQ(!choice.error.isEmpty(), c.error);
    }
}

TEST(LanguageTest, EnglishTranslatesQtAndLayerTextsAndGermanRestoresSources)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    ASSERT_TRUE(InstallLanguage(TLanguage::English));
    EXPECT_EQ(InstalledLanguage(), TLanguage::English);
    EXPECT_EQ(QCoreApplication::translate("TForm1", "Auslesen"), "Read");
    EXPECT_EQ(TrText("TForm1", "Auslesen"), "Read");

    ASSERT_TRUE(InstallLanguage(TLanguage::German));
    EXPECT_EQ(InstalledLanguage(), TLanguage::German);
    EXPECT_EQ(QCoreApplication::translate("TForm1", "Auslesen"), "Auslesen");
    EXPECT_EQ(TrText("TForm1", "Auslesen"), "Auslesen");
}
