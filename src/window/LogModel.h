#pragma once
#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The log list's lines with the time each came, held compactly: the UTF-8 text in blocks of
// 1 MiB, and per row where it ends and the time as milliseconds since the epoch. Nothing already
// stored is ever copied again as the log grows. The same store feeds the view and the saved
// file. A line with line breaks shows as several rows, as a text box would show it.
class TLogModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TLogModel(QObject* parent = nullptr);

    // Appends one log line that came at `atMs` (milliseconds since the epoch).
    void Append(std::string_view line, int64_t atMs);
    // Forgets every line and gives the memory back.
    void Clear();

    // The text of one row, UTF-8; empty for a row out of range.
    QByteArrayView Row(int row) const;
    // Writes the saved file to `device` a piece at a time: one line per log line, "yyyy-MM-dd
    // HH:mm:ss.zzz  " (local time) before its text, each ended by a line feed; the rows a line was
    // broken into stay together behind one time. False when the device took less than it was given.
    bool Write(QIODevice& device) const;
    // The same file as one block of bytes.
    QByteArray SaveText() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Entry {
        int64_t atMs; // kContinued: the row goes on the log line above
        uint32_t block; // the block of `text` that holds the row
        uint32_t end; // one past the row's last byte in its block
    };
    static constexpr int64_t kContinued = INT64_MIN;
    static constexpr size_t kBlockBytes = size_t{1} << 20;

    void AppendRow(std::string_view row, int64_t atMs);

    std::vector<std::string> text; // a row longer than a block has one of its own
    std::deque<Entry> entries;
};
