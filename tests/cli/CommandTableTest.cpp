#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "Kmm.h"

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

} // namespace
