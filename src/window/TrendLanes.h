#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class TTrend;

// The state rows of a trend as lanes of labelled segments over the same time span as the plot
// above them: one lane per row, one segment per stretch of one state, nothing where it is unknown.
class TTrendLanes : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        int64_t fromMs;
        int64_t toMs;
        int64_t code;
        QString text;
    };
    static constexpr int kLaneHeight = 22;

    TTrendLanes(const TTrend& trend, QWidget* parent = nullptr);
    void SetTrend(const TTrend& shown);

    // Rows shown, top to bottom; the span in milliseconds since the epoch; the plot area's left
    // edge and width in this widget's coordinates, so that times line up with the plot.
    void SetRows(const std::vector<int>& rows);
    void SetSpan(int64_t fromMs, int64_t toMs, int left, int width);
    // The cursor's time, or -1 for none.
    void SetCursor(int64_t timeMs);
    const std::vector<int>& Rows() const { return rows; }
    // The known stretches of a row within the span.
    std::vector<Segment> Segments(int row) const;
    // A last lane with a mark per write in the span, shown while the trend holds writes.
    bool WritesShown() const { return writesShown; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int XOf(int64_t timeMs) const;
    void Fit();
    void PaintWrites(QPainter& painter, int top);

    const TTrend* trend;
    bool writesShown = false;
    std::vector<int> rows;
    int64_t fromMs = 0;
    int64_t toMs = 1;
    int left = 0;
    int width = 1;
    int64_t cursorMs = -1;
};
