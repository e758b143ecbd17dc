#pragma once
#include <QAbstractTableModel>
#include <cstdint>
#include <deque>
#include <vector>

class TTraffic;
struct TrafficEntry;

// The traffic monitor's table over the store's ring: one row per kept frame that passes
// the filter, in order. Rows hold sequence numbers only; texts are made when a row is drawn.
class TTrafficModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Filter { All, ErrorsOnly, OneSlave };

    explicit TTrafficModel(const TTraffic& traffic, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetFilter(Filter filter, uint8_t slave);
    // Catches up with the store: removes the rows whose frames fell out of the ring and,
    // with `appendNew`, appends the new frames that pass the filter. The rows appended.
    int Sync(bool appendNew);
    // Builds the rows again from everything the store keeps.
    void Rebuild();
    // The sequence numbers of the rows, top to bottom.
    std::vector<uint64_t> Sequences() const;
    // The titles and texts are shown anew in the installed language.
    void Retranslate();

private:
    bool Passes(const TrafficEntry& entry) const;

    const TTraffic& traffic;
    std::deque<uint64_t> rows;
    uint64_t scanned = 0; // the store's frames before this sequence have been looked at
    uint64_t generation = 0; // the store's generation the rows belong to
    Filter filter = Filter::All;
    uint8_t slave = 0;
};
