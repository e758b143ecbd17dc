/*
 * Checks the line format of the log and that all handles write to one shared destination, the one
 * given last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Log.h"

TEST(LogTest, WritesLevelRightAlignedInTwoPlaces)
{
    std::vector<std::string> lines;
    TLog log([&](const std::string& line) { lines.push_back(line); });
    log.Write(0, "ERR: Connect FT_OpenEx");
    log.Write(4, "Firmware-Datei beschädigt.");
    log.Write(12, "x");
    log.Write(-1, "");
    // The level is padded to two places: 12 fills both, -1 uses one for its sign, and an empty
    // text still leaves the separator.
    EXPECT_EQ(lines,
        (std::vector<std::string>{
            " 0 - ERR: Connect FT_OpenEx", " 4 - Firmware-Datei beschädigt.", "12 - x", "-1 - "}));
}

TEST(LogTest, LatestConstructionSetsTheOneDestination)
{
    std::vector<std::string> first, second;
    TLog a([&](const std::string& line) { first.push_back(line); });
    TLog b([&](const std::string& line) { second.push_back(line); });
    // Written through the older handle, yet it must arrive in the newer one's list.
    a.Write(2, "Keine oder fehlerhafte Antwort vom Gerät.");
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<std::string>{" 2 - Keine oder fehlerhafte Antwort vom Gerät."}));
}
