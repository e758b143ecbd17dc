#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TrendChoiceModel.h"

namespace {

// A trend row that a standard controller has and a BASIC one does not.
const TrendRow* StandardOnlyRow()
{
    for (const TrendRow& row : TrendRows()) {
        if (AppliesTo(*row.entry, false, false) && !AppliesTo(*row.entry, true, false))
            return &row;
    }
    return nullptr;
}

bool Offers(const TTrendChoiceModel& choices, const TrendRow* row)
{
    for (const TrendRow* offered : choices.Offered()) {
        if (offered == row)
            return true;
    }
    return false;
}

TEST(TrendChoiceModelTest, OffersTheRowsOfTheVariantAndThoseSeenGroupedAsTheTabs)
{
    const TrendRow* standardOnly = StandardOnlyRow();
    ASSERT_NE(standardOnly, nullptr);
    TTrend trend;
    trend.SetBasic(true);
    TTrendChoiceModel choices;
    choices.Offer(trend);
    ASSERT_FALSE(choices.Offered().empty());
    EXPECT_FALSE(Offers(choices, standardOnly));
    for (size_t i = 1; i < choices.Offered().size(); ++i)
        EXPECT_LE(choices.Offered()[i - 1]->group, choices.Offered()[i]->group);

    // A recording of another variant may hold the row: then it is offered all the same.
    if (standardOnly->numeric)
        trend.AddValue(standardOnly->entry->row, 1000, 1);
    else
        trend.AddState(standardOnly->entry->row, 1000, 1);
    choices.Offer(trend);
    EXPECT_TRUE(Offers(choices, standardOnly));
}

TEST(TrendChoiceModelTest, ChoosesOnlyOfferedRowsAndKeepsThemWhileTheyAreOffered)
{
    TTrend trend;
    TTrendChoiceModel choices;
    choices.Offer(trend);
    choices.Choose({});
    const std::vector<std::string> defaults = choices.ChosenKeys();
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), "charge_current"), defaults.end());
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), "fault_state"), defaults.end());

    choices.Choose({"temperature", "no_such_key", "fault_state"});
    EXPECT_EQ(choices.ChosenKeys(), (std::vector<std::string>{"fault_state", "temperature"})) << "in offered order";
    const int temperature = CatalogKey("temperature")->row;
    const int fault = CatalogKey("fault_state")->row;
    EXPECT_EQ(choices.ChosenRows(true), std::vector<int>{temperature});
    EXPECT_EQ(choices.ChosenRows(false), std::vector<int>{fault});
    EXPECT_TRUE(choices.Set(temperature, false));
    EXPECT_FALSE(choices.IsChosen(temperature));

    const TrendRow* standardOnly = StandardOnlyRow();
    ASSERT_TRUE(choices.Set(standardOnly->entry->row, true));
    choices.Offer(trend);
    EXPECT_TRUE(choices.IsChosen(standardOnly->entry->row)) << "still offered";
    EXPECT_TRUE(choices.IsChosen(fault));
    trend.SetBasic(true);
    choices.Offer(trend);
    EXPECT_FALSE(choices.IsChosen(standardOnly->entry->row)) << "no longer offered";
    EXPECT_FALSE(choices.Set(standardOnly->entry->row, true));
    EXPECT_EQ(choices.ChosenKeys(), std::vector<std::string>{"fault_state"});
}

} // namespace
