#include "TrendChoiceModel.h"

#include <algorithm>

namespace {

constexpr TrendGroup kGroups[] = {TrendGroup::Status, TrendGroup::Settings, TrendGroup::Rs485};

// Shown when nothing was chosen yet: the currents, the temperature and the states a fault shows in.
const char* const kDefaultKeys[] = {"charge_current", "smart_input_current", "temperature", "temperature_current_limit",
    "potentiometer_current", "pp_resistor_current", "fault_state", "plug_state", "charge_state", "switch_unit_state"};

} // namespace

void TTrendChoiceModel::Offer(const TTrend& trend)
{
    const std::vector<const CatalogEntry*> before = Chosen();
    const std::vector<int> seen = trend.RowsSeen();
    offered.clear();
    chosen.clear();
    for (TrendGroup group : kGroups) {
        for (const TrendRow& row : TrendRows()) {
            const bool wasSeen = std::find(seen.begin(), seen.end(), row.entry->row) != seen.end();
            if (row.group != group || (!AppliesTo(*row.entry, trend.Basic(), false) && !wasSeen))
                continue;
            offered.push_back(&row);
            chosen.push_back(std::find(before.begin(), before.end(), row.entry) != before.end());
        }
    }
}

void TTrendChoiceModel::Choose(const std::vector<std::string>& keys)
{
    std::vector<std::string> wanted = keys;
    if (wanted.empty())
        wanted.assign(std::begin(kDefaultKeys), std::end(kDefaultKeys));
    for (size_t i = 0; i < offered.size(); ++i)
        chosen[i] = std::find(wanted.begin(), wanted.end(), offered[i]->entry->key) != wanted.end();
}

bool TTrendChoiceModel::Set(int row, bool choose)
{
    for (size_t i = 0; i < offered.size(); ++i) {
        if (offered[i]->entry->row == row) {
            chosen[i] = choose;
            return true;
        }
    }
    return false;
}

bool TTrendChoiceModel::IsChosen(int row) const
{
    for (size_t i = 0; i < offered.size(); ++i) {
        if (offered[i]->entry->row == row)
            return chosen[i];
    }
    return false;
}

std::vector<const CatalogEntry*> TTrendChoiceModel::Chosen() const
{
    std::vector<const CatalogEntry*> entries;
    for (size_t i = 0; i < offered.size(); ++i) {
        if (chosen[i])
            entries.push_back(offered[i]->entry);
    }
    return entries;
}

std::vector<std::string> TTrendChoiceModel::ChosenKeys() const
{
    std::vector<std::string> keys;
    for (const CatalogEntry* entry : Chosen())
        keys.emplace_back(entry->key);
    return keys;
}

std::vector<int> TTrendChoiceModel::ChosenRows(bool numeric) const
{
    std::vector<int> rows;
    for (size_t i = 0; i < offered.size(); ++i) {
        if (chosen[i] && offered[i]->numeric == numeric)
            rows.push_back(offered[i]->entry->row);
    }
    return rows;
}
