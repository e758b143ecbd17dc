#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <string>
#include <vector>

#include "LogModel.h"
#include "QtApplication.h"

namespace {

int64_t At(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

QStringList Rows(const TLogModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(model.data(model.index(row)).toString());
    return rows;
}

// The saved file as the window wrote it when it kept a QDateTime and a QString per line.
QByteArray SavedAsBefore(const std::vector<std::pair<int64_t, std::string>>& lines)
{
    QString text;
    for (const auto& [atMs, line] : lines)
        text += QDateTime::fromMSecsSinceEpoch(atMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            + QStringLiteral("  ") + QString::fromStdString(line) + QLatin1Char('\n');
    return text.toUtf8();
}

TEST(LogModelTest, AppendedLinesAreRowsInTheOrderTheyCame)
{
    TLogModel model;
    std::vector<std::pair<int, int>> inserted;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
    model.Append(" 2 - Keine oder fehlerhafte Antwort vom Gerät.", 1000);
    model.Append(" 0 - ERR: Read FT_Read", 2000);
    model.Append("", 3000);
    EXPECT_EQ(Rows(model),
        QStringList(
            {QString::fromUtf8(" 2 - Keine oder fehlerhafte Antwort vom Gerät."), " 0 - ERR: Read FT_Read", ""}));
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(model.Row(3), QByteArrayView());
    EXPECT_EQ(model.Row(-1), QByteArrayView());
    EXPECT_FALSE(model.data(model.index(0), Qt::EditRole).isValid());
    EXPECT_EQ(model.flags(model.index(0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
}

TEST(LogModelTest, SavedFileIsTheWindowsFormatWithTheTimeOfEachLine)
{
    const std::vector<std::pair<int64_t, std::string>> lines = {
        {At(2026, 12, 16, 16, 5, 3, 7), " 4 - Bootloader-Start fehlgeschlagen. Ist die Firmware aktiv?"},
        {At(2026, 12, 16, 16, 5, 3, 999), " 2 - Keine oder fehlerhafte Antwort vom Gerät."}, // same second
        {At(2026, 12, 16, 16, 5, 4, 0), " 0 - ERR: Send FT_Write"}, // the next one
        {At(2026, 12, 16, 23, 59, 59, 500), " 2 - Wiederholung 1 von 5: Block 7 von 1024."},
        {At(2026, 12, 17, 0, 0, 0, 1), " 4 - Ungültiger Wert: \"16a00\""}, // the next day
        {At(1969, 12, 31, 23, 59, 59, 250), "before the epoch"},
        {At(2026, 12, 17, 0, 0, 0, 1), ""},
    };
    TLogModel model;
    for (const auto& [atMs, line] : lines)
        model.Append(line, atMs);
    EXPECT_EQ(model.SaveText(), SavedAsBefore(lines));
    EXPECT_TRUE(model.SaveText().startsWith("2026-12-16 16:05:03.007  " + QByteArray(" 4 - Bootloader")));
}

TEST(LogModelTest, LineBreaksMakeRowsButTheLineIsSavedOnceWithOneTime)
{
    struct Case {
        const char* line;
        QStringList rows;
    };
    const Case cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\r\nb\rc", {"a", "b", "c"}},
        {"a\n", {"a", ""}},
        {"\n\n", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TLogModel model;
        model.Append("first", At(2026, 12, 16, 7, 0, 0, 0));
        model.Append(c.line, At(2026, 12, 16, 8, 0, 0, 42));
        model.Append("last", At(2026, 12, 16, 9, 0, 0, 0));
        EXPECT_EQ(Rows(model), QStringList{"first"} + c.rows + QStringList{"last"});
        const QByteArray saved = model.SaveText();
        EXPECT_EQ(saved.count("  "), 3) << saved.toStdString();
        EXPECT_TRUE(saved.contains(
            "2026-12-16 08:00:00.042  " + c.rows.join('\n').toUtf8() + "\n2026-12-16 09:00:00.000  last\n"))
            << saved.toStdString();
    }
}

TEST(LogModelTest, BrokenUtf8IsKeptWithAReplacementCharacterAsTheViewShowsIt)
{
    TLogModel model;
    model.Append("ERR: \xff\xfe port", 0);
    EXPECT_EQ(Rows(model), QStringList{QStringLiteral("ERR: \uFFFD\uFFFD port")});
    EXPECT_TRUE(model.SaveText().endsWith("  ERR: \xEF\xBF\xBD\xEF\xBF\xBD port\n"));
}

TEST(LogModelTest, ClearForgetsEveryLineAndTheNextLineIsTheFirstAgain)
{
    TLogModel model;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    model.Append("one", 1);
    model.Append("two\nthree", 2);
    model.Clear();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.SaveText().isEmpty());
    model.Append("four", At(2026, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(Rows(model), QStringList{"four"});
    EXPECT_EQ(model.SaveText(), "2026-01-02 03:04:05.006  four\n");
}

TEST(LogModelTest, WriteFailsWhenTheDeviceTakesNothing)
{
    TLogModel model;
    model.Append("one", 1);
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(model.Write(readOnly));
    QBuffer writable(&bytes);
    ASSERT_TRUE(writable.open(QIODevice::WriteOnly));
    EXPECT_TRUE(model.Write(writable));
    EXPECT_EQ(bytes, model.SaveText());
}

TEST(LogModelTest, LongLinesKeepTheirTextAcrossTheStoresBlocks)
{
    // Lines that fill the store's 1 MiB blocks unevenly, one longer than a block, one empty.
    const size_t lengths[] = {300000, 400000, 348576, 1, 3u << 20, 0, 700000, 700000, 5};
    TLogModel model;
    std::vector<std::string> lines;
    for (size_t k = 0; k < std::size(lengths); ++k) {
        lines.emplace_back(lengths[k], static_cast<char>('a' + k));
        model.Append(lines.back(), static_cast<int64_t>(k));
    }
    ASSERT_EQ(model.rowCount(), static_cast<int>(lines.size()));
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(
            model.Row(static_cast<int>(k)), QByteArrayView(lines[k].data(), static_cast<qsizetype>(lines[k].size())))
            << k;
}

TEST(LogModelTest, TwoHundredThousandLinesKeepTheirOrderTextAndTimes)
{
    constexpr int kLines = 200000;
    const int64_t start = At(2026, 12, 16, 9, 0, 0, 0);
    TLogModel model;
    for (int i = 0; i < kLines; ++i)
        model.Append(" 2 - Keine oder fehlerhafte Antwort vom Gerät. #" + std::to_string(i), start + i * 7);
    ASSERT_EQ(model.rowCount(), kLines);
    EXPECT_EQ(model.Row(0), QByteArrayView(" 2 - Keine oder fehlerhafte Antwort vom Gerät. #0"));
    EXPECT_EQ(model.Row(123456), QByteArrayView(" 2 - Keine oder fehlerhafte Antwort vom Gerät. #123456"));
    EXPECT_EQ(model.Row(kLines - 1), QByteArrayView(" 2 - Keine oder fehlerhafte Antwort vom Gerät. #199999"));
    const QByteArray saved = model.SaveText();
    const QList<QByteArray> lines = saved.split('\n');
    ASSERT_EQ(lines.size(), kLines + 1);
    EXPECT_TRUE(lines.back().isEmpty());
    // 199999 * 7 ms after 09:00:00.000 is 09:23:19.993.
    EXPECT_EQ(lines[kLines - 1], "2026-12-16 09:23:19.993   2 - Keine oder fehlerhafte Antwort vom Gerät. #199999");
}

} // namespace
