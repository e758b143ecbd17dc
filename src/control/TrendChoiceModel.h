#pragma once
#include <string>
#include <vector>

#include "Trend.h"

// The rows "Verlauf" offers for plot and lanes and the ones chosen of them. A row is offered where
// it applies to the trend's variant or the trend saw it, grouped as the main window's tabs read.
class TTrendChoiceModel {
public:
    // Offers the rows of `trend`; a chosen row stays chosen while it is still offered.
    void Offer(const TTrend& trend);
    const std::vector<const TrendRow*>& Offered() const { return offered; }

    // Chooses exactly the offered rows among `keys` (catalog keys); none given: the default rows.
    void Choose(const std::vector<std::string>& keys);
    // Chooses or drops one offered row; false for a row not offered.
    bool Set(int row, bool chosen);
    bool IsChosen(int row) const;

    // The chosen rows in the order offered: all of them, their keys, only numbers or only states.
    std::vector<const CatalogEntry*> Chosen() const;
    std::vector<std::string> ChosenKeys() const;
    std::vector<int> ChosenRows(bool numeric) const;

private:
    std::vector<const TrendRow*> offered;
    std::vector<bool> chosen; // per offered row
};
