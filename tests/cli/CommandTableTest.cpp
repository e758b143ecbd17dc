#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "Kmm.h"
#include "QtApplication.h"

namespace {

TEST(KmmCommandTableTest, EveryRowIsFoundByItsNameAndNothingElseIs)
{
    ASSERT_FALSE(KmmCommands().empty());
    for (const KmmCommand& row : KmmCommands()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindKmmCommand(QString::fromLatin1(row.name)), &row);
        EXPECT_EQ(FindKmmCommand(QString::fromLatin1(row.name).toUpper()), nullptr);
    }
    for (const char* name : {"", "nosuch", "-h", "read2"})
        EXPECT_EQ(FindKmmCommand(QString::fromLatin1(name)), nullptr) << name;
}

// The help shows an argument syntax exactly where the dispatch accepts arguments.
TEST(KmmCommandTableTest, ArgumentSyntaxMatchesTheArgumentCounts)
{
    for (const KmmCommand& row : KmmCommands()) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(row.run, nullptr);
        ASSERT_NE(row.description, nullptr);
        EXPECT_NE(std::string(row.description), "");
        EXPECT_GE(row.leastArguments, 0);
        EXPECT_TRUE(row.mostArguments == KmmCommand::kAnyCount || row.mostArguments >= row.leastArguments);
        EXPECT_EQ(row.arguments == nullptr, row.mostArguments == 0);
    }
}

TEST(KmmCommandTableTest, GeneralHelpListsEveryRowInTableOrder)
{
    const QStringList lines = TKmm::GeneralHelp().split(QLatin1Char('\n'));
    const qsizetype first = lines.indexOf(QStringLiteral("Befehle:")) + 1;
    ASSERT_GT(first, 0);
    std::vector<std::string> listed;
    for (qsizetype i = first; i < lines.size() && !lines[i].isEmpty(); ++i)
        listed.push_back(lines[i].simplified().section(QLatin1Char(' '), 0, 0).toStdString());
    std::vector<std::string> names;
    for (const KmmCommand& row : KmmCommands()) {
        names.emplace_back(row.name);
        EXPECT_TRUE(TKmm::GeneralHelp().contains(
            QStringLiteral("  %1%2\n").arg(QString::fromLatin1(row.name).leftJustified(14), row.description)))
            << row.name;
    }
    EXPECT_EQ(listed, names);
}

// What "kmm ARGUMENTS" writes to stdout, and its exit code.
std::pair<std::string, int> KmmOut(const QStringList& arguments)
{
    testing::internal::CaptureStdout();
    const int code = TKmm().Run(arguments);
    return {testing::internal::GetCapturedStdout(), code};
}

// The options that each command's help shows with a value ("--tcp <HOST[:PORT]>"), as written.
std::set<std::string> OptionsWithValueInHelp(const KmmCommand& row)
{
    static const QRegularExpression withValue(QStringLiteral("^  (?:-\\w, )?(--?[\\w-]+) <"));
    std::set<std::string> options;
    const auto [help, code] = KmmOut({QString::fromLatin1(row.name), QStringLiteral("--help")});
    EXPECT_EQ(code, 0) << row.name;
    for (const QString& line : QString::fromStdString(help).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = withValue.match(line);
        if (match.hasMatch())
            options.insert(match.captured(1).toStdString());
    }
    return options;
}

// A value that is a command's name is the option's value, never the command: the pre-scan that
// finds the command and --lang knows every option that takes a value, and no other.
TEST(KmmCommandTableTest, PreScanKnowsEveryOptionWithAValueThatACommandOffers)
{
    std::set<std::string> offered;
    for (const KmmCommand& row : KmmCommands()) {
        SCOPED_TRACE(row.name);
        const std::set<std::string> options = OptionsWithValueInHelp(row);
        EXPECT_TRUE(options.count("--lang")) << "the help shows the options with their values";
        const QString name = QString::fromLatin1(row.name);
        const QString other = QString::fromLatin1(row.name == std::string("ports") ? "scan" : "ports");
        for (const std::string& option : options) {
            SCOPED_TRACE(option);
            offered.insert(option);
            EXPECT_TRUE(KmmOptionsWithValue().contains(QString::fromStdString(option)));
            const QString value = option == "--lang" ? QStringLiteral("en") : other;
            const auto [help, code] = KmmOut({QString::fromStdString(option), value, name, QStringLiteral("--help")});
            EXPECT_EQ(code, 0);
            EXPECT_NE(help.find(" " + std::string(row.name) + " "), std::string::npos) << "the help of " << row.name;
        }
    }
    std::set<std::string> known;
    for (const QString& option : KmmOptionsWithValue())
        known.insert(option.toStdString());
    EXPECT_EQ(known, offered);
}

} // namespace
