#include "LogModel.h"

#include <QBuffer>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
// The length of the row that starts `rest` and of the line break behind it (\r\n, \n or \r; 0 at the end).
std::pair<size_t, size_t> RowAndBreak(std::string_view rest)
{
    const size_t at = rest.find_first_of("\r\n");
    if (at == std::string_view::npos)
        return {rest.size(), 0};
    const bool crlf = rest[at] == '\r' && at + 1 < rest.size() && rest[at + 1] == '\n';
    return {at, crlf ? 2 : 1};
}
} // namespace

TLogModel::TLogModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

void TLogModel::Append(std::string_view line, int64_t atMs)
{
    if (!QByteArrayView(line.data(), static_cast<qsizetype>(line.size())).isValidUtf8()) {
        // Kept as the view shows it, with a replacement character for every broken sequence.
        const QByteArray repaired = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toUtf8();
        Append(std::string_view(repaired.constData(), static_cast<size_t>(repaired.size())), atMs);
        return;
    }
    int rows = 1;
    for (std::string_view rest = line;;) {
        const auto [length, gap] = RowAndBreak(rest);
        if (gap == 0)
            break;
        ++rows;
        rest.remove_prefix(length + gap);
    }
    const int first = static_cast<int>(entries.size());
    beginInsertRows(QModelIndex(), first, first + rows - 1);
    for (std::string_view rest = line;;) {
        const auto [length, gap] = RowAndBreak(rest);
        AppendRow(rest.substr(0, length), static_cast<int>(entries.size()) == first ? atMs : kContinued);
        if (gap == 0)
            break;
        rest.remove_prefix(length + gap);
    }
    endInsertRows();
}

void TLogModel::AppendRow(std::string_view row, int64_t atMs)
{
    if (text.empty() || (!text.back().empty() && text.back().size() + row.size() > kBlockBytes)) {
        text.emplace_back();
        text.back().reserve(std::max(kBlockBytes, row.size()));
    }
    std::string& block = text.back();
    block.append(row);
    entries.push_back({atMs, static_cast<uint32_t>(text.size() - 1), static_cast<uint32_t>(block.size())});
}

void TLogModel::Clear()
{
    beginResetModel();
    std::vector<std::string>().swap(text);
    std::deque<Entry>().swap(entries);
    endResetModel();
}

QByteArrayView TLogModel::Row(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= entries.size())
        return {};
    const Entry& entry = entries[static_cast<size_t>(row)];
    const bool follows = row > 0 && entries[static_cast<size_t>(row) - 1].block == entry.block;
    const uint32_t begin = follows ? entries[static_cast<size_t>(row) - 1].end : 0;
    return {text[entry.block].data() + begin, static_cast<qsizetype>(entry.end - begin)};
}

bool TLogModel::Write(QIODevice& device) const
{
    constexpr qsizetype kPiece = qsizetype{1} << 20; // written whenever this much has been formatted
    QByteArray out;
    out.reserve(kPiece + kPiece / 8);
    int64_t second = INT64_MIN; // the second `stamp` holds, formatted once for all its lines
    QByteArray stamp;
    for (size_t k = 0; k < entries.size(); ++k) {
        const int64_t atMs = entries[k].atMs;
        if (atMs == kContinued) {
            out += '\n';
        } else {
            if (k > 0)
                out += '\n';
            const int64_t thisSecond = atMs / 1000 - (atMs % 1000 < 0 ? 1 : 0);
            if (thisSecond != second) {
                second = thisSecond;
                stamp = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            }
            char millis[8];
            std::snprintf(millis, sizeof millis, ".%03d  ", static_cast<int>(atMs - second * 1000));
            out += stamp;
            out += millis;
        }
        out.append(Row(static_cast<int>(k)));
        if (out.size() >= kPiece) {
            if (device.write(out) != out.size())
                return false;
            out.resize(0);
        }
    }
    if (!entries.empty())
        out += '\n';
    return device.write(out) == out.size();
}

QByteArray TLogModel::SaveText() const
{
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    Write(buffer);
    return text;
}

int TLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(entries.size());
}

QVariant TLogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return QString::fromUtf8(Row(index.row()));
}

Qt::ItemFlags TLogModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
