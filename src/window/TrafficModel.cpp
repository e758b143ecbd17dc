/*
 * Shows the entries of a traffic store that pass a filter as table rows. A row holds only an
 * entry's sequence number; data fetches the entry from the store each time. The store does not
 * notify the model, so Sync has to be called to drop rows whose entries have gone and to add new
 * ones. `scanned` marks the next sequence number to examine and `generation` tells when the rows
 * must be built afresh.
 */
#include "TrafficModel.h"

#include <QBrush>
#include <QColor>
#include <QFontDatabase>

#include "Text.h"
#include "Traffic.h"

namespace {
const QColor kErrorText(160, 0, 0);
const QColor kErrorBackground(255, 226, 226);
} // namespace

// The store is kept by reference, so it must outlive the model.
TTrafficModel::TTrafficModel(const TTraffic& store, QObject* parent)
    : QAbstractTableModel(parent)
    , traffic(store)
{
    Rebuild();
}

int TTrafficModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int TTrafficModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : TTraffic::kColumnCount;
}

QVariant TTrafficModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows.size()))
        return {};
    const TrafficEntry* entry = traffic.At(rows[static_cast<size_t>(index.row())]);
    // The store may have dropped the entry since the last Sync; such a row shows blank until Sync
    // removes it.
    if (entry == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(traffic.Text(*entry, index.column()));
    case Qt::ToolTipRole: // the bytes in full where the column cuts them
        return index.column() == TTraffic::Bytes ? QVariant(QString::fromStdString(TTraffic::Hex(entry->bytes)))
                                                 : QVariant();
    case Qt::ForegroundRole:
        return TTraffic::IsError(entry->outcome) ? QVariant(QBrush(kErrorText)) : QVariant();
    case Qt::BackgroundRole:
        return TTraffic::IsError(entry->outcome) ? QVariant(QBrush(kErrorBackground)) : QVariant();
    case Qt::FontRole: {
        // The system font is asked for once and shared by later calls.
        static const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        return index.column() == TTraffic::Bytes ? QVariant(fixed) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TTrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(TrText("TTraffic", TTraffic::ColumnTitle(section)));
}

void TTrafficModel::Retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, TTraffic::kColumnCount - 1);
    // An empty table has no valid corner cells to report, so only its header is announced.
    if (!rows.empty())
        emit dataChanged(
            index(0, 0), index(static_cast<int>(rows.size()) - 1, TTraffic::kColumnCount - 1), {Qt::DisplayRole});
}

// This resets the model even if the filter is unchanged, so views lose their selection. The slave
// number matters only for Filter::OneSlave.
void TTrafficModel::SetFilter(Filter newFilter, uint8_t newSlave)
{
    filter = newFilter;
    slave = newSlave;
    Rebuild();
}

bool TTrafficModel::Passes(const TrafficEntry& entry) const
{
    switch (filter) {
    case Filter::All:
        return true;
    case Filter::ErrorsOnly:
        return TTraffic::IsError(entry.outcome);
    case Filter::OneSlave:
        return entry.slave == slave;
    }
    return true;
}

void TTrafficModel::Rebuild()
{
    beginResetModel();
    rows.clear();
    // The generation is noted along with the scan, so the next Sync continues from here unless the
    // store's generation changes again.
    generation = traffic.Generation();
    scanned = traffic.FirstSequence();
    for (; scanned < traffic.EndSequence(); ++scanned) {
        const TrafficEntry* entry = traffic.At(scanned);
        if (entry != nullptr && Passes(*entry))
            rows.push_back(scanned);
    }
    endResetModel();
}

// Returns how many rows were appended, or the full row count after a rebuild. A changed generation
// forces the rebuild even when `appendNew` is false.
int TTrafficModel::Sync(bool appendNew)
{
    if (generation != traffic.Generation()) {
        Rebuild();
        return static_cast<int>(rows.size());
    }
    size_t gone = 0;
    // Rows are in ascending order, so the dropped ones are all at the front. With rows 3, 5, 8 and
    // a first sequence of 6, two go.
    while (gone < rows.size() && rows[gone] < traffic.FirstSequence())
        ++gone;
    if (gone > 0) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(gone) - 1);
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(gone));
        endRemoveRows();
    }
    // `scanned` is left alone here, so entries arriving while appending is off are picked up by a
    // later call, if the store still has them.
    if (!appendNew)
        return 0;
    std::vector<uint64_t> fresh;
    // Skips what the store dropped unseen: with `scanned` at 10 and a first sequence of 40, the
    // scan resumes at 40. Entries the filter rejects are passed for good until a rebuild.
    for (scanned = std::max(scanned, traffic.FirstSequence()); scanned < traffic.EndSequence(); ++scanned) {
        const TrafficEntry* entry = traffic.At(scanned);
        if (entry != nullptr && Passes(*entry))
            fresh.push_back(scanned);
    }
    if (fresh.empty())
        return 0;
    const int at = static_cast<int>(rows.size());
    // The new rows are gathered first because the view must be told their exact range before they
    // are added.
    beginInsertRows(QModelIndex(), at, at + static_cast<int>(fresh.size()) - 1);
    rows.insert(rows.end(), fresh.begin(), fresh.end());
    endInsertRows();
    return static_cast<int>(fresh.size());
}

std::vector<uint64_t> TTrafficModel::Sequences() const
{
    // A copy, so the caller's list stays as it is when a later Sync changes the rows.
    return {rows.begin(), rows.end()};
}
