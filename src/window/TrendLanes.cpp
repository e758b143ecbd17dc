#include "TrendLanes.h"

#include <QPainter>
#include <algorithm>

#include "Catalog.h"
#include "Trend.h"

namespace {

constexpr int kLabelWidth = 150; // lane captions sit left of the plot area when it leaves room

// A calm colour per code, the same for a code wherever it shows; code 0 is mostly the good state.
QColor CodeColour(int64_t code)
{
    static const QColor colours[]
        = {QColor(0xc8, 0xe6, 0xc9), QColor(0xff, 0xcd, 0xd2), QColor(0xff, 0xe0, 0xb2), QColor(0xbb, 0xde, 0xfb),
            QColor(0xe1, 0xbe, 0xe7), QColor(0xff, 0xf9, 0xc4), QColor(0xb2, 0xeb, 0xf2), QColor(0xd7, 0xcc, 0xc8)};
    return colours[static_cast<size_t>(code) % std::size(colours)];
}

} // namespace

TTrendLanes::TTrendLanes(const TTrend& shown, QWidget* parent)
    : QWidget(parent)
    , trend(&shown)
{
    setObjectName(QStringLiteral("TrendLanes"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TTrendLanes::SetTrend(const TTrend& shown)
{
    trend = &shown;
    Fit();
}

void TTrendLanes::SetRows(const std::vector<int>& shown)
{
    rows = shown;
    Fit();
}

void TTrendLanes::Fit()
{
    writesShown = !trend->Writes().empty();
    setFixedHeight(static_cast<int>(rows.size() + (writesShown ? 1 : 0)) * kLaneHeight + 2);
    update();
}

void TTrendLanes::SetSpan(int64_t from, int64_t to, int plotLeft, int plotWidth)
{
    fromMs = from;
    toMs = std::max(from + 1, to);
    left = plotLeft;
    width = std::max(1, plotWidth);
    if (writesShown != !trend->Writes().empty())
        Fit();
    update();
}

void TTrendLanes::SetCursor(int64_t timeMs)
{
    cursorMs = timeMs;
    update();
}

QSize TTrendLanes::sizeHint() const
{
    return {600, static_cast<int>(rows.size() + (writesShown ? 1 : 0)) * kLaneHeight + 2};
}

int TTrendLanes::XOf(int64_t timeMs) const
{
    return left + static_cast<int>(static_cast<double>(timeMs - fromMs) * width / static_cast<double>(toMs - fromMs));
}

std::vector<TTrendLanes::Segment> TTrendLanes::Segments(int row) const
{
    std::vector<Segment> segments;
    int64_t state = trend->StateAt(row, fromMs);
    int64_t since = fromMs;
    auto close = [&](int64_t until) {
        if (state != kTrendUnknown && until > since)
            segments.push_back({since, until, state, QString::fromStdString(trend->ShownStateText(row, state))});
    };
    for (const TrendEvent& event : trend->Events()) {
        if (event.row != row || event.timeMs <= fromMs)
            continue;
        if (event.timeMs > toMs)
            break;
        close(event.timeMs);
        state = event.newValue;
        since = event.timeMs;
    }
    // A known state lasts until the newest sample, not beyond it.
    close(std::min(toMs, trend->LastMs()));
    return segments;
}

void TTrendLanes::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QFontMetrics metrics = painter.fontMetrics();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int top = static_cast<int>(i) * kLaneHeight + 1;
        const CatalogEntry* entry = CatalogRow(rows[i]);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect caption(0, top, std::max(0, left - 4), kLaneHeight);
        if (entry != nullptr && left > 20)
            painter.drawText(caption, Qt::AlignRight | Qt::AlignVCenter,
                metrics.elidedText(QString::fromStdString(ShownLabel(*entry, trend->Basic())).remove(QLatin1Char(':')),
                    Qt::ElideRight, std::min(kLabelWidth, caption.width())));
        painter.fillRect(QRect(left, top, width, kLaneHeight - 2), palette().base());
        for (const Segment& segment : Segments(rows[i])) {
            const int x0 = std::max(left, XOf(segment.fromMs));
            const int x1 = std::min(left + width, XOf(segment.toMs));
            if (x1 <= x0)
                continue;
            const QRect box(x0, top, x1 - x0, kLaneHeight - 2);
            painter.fillRect(box, CodeColour(segment.code));
            painter.setPen(QColor(0x60, 0x60, 0x60));
            painter.drawLine(box.topLeft(), box.bottomLeft());
            if (box.width() > 24)
                painter.drawText(box.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(segment.text, Qt::ElideRight, box.width() - 5));
        }
    }
    if (writesShown)
        PaintWrites(painter, static_cast<int>(rows.size()) * kLaneHeight + 1);
    if (cursorMs >= fromMs && cursorMs <= toMs) {
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        painter.drawLine(XOf(cursorMs), 0, XOf(cursorMs), height());
    }
}

// A triangle per write, red for another master's, blue for this program's, with its text where it fits.
void TTrendLanes::PaintWrites(QPainter& painter, int top)
{
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(palette().color(QPalette::WindowText));
    if (left > 20)
        painter.drawText(QRect(0, top, std::max(0, left - 4), kLaneHeight), Qt::AlignRight | Qt::AlignVCenter,
            metrics.elidedText(tr("Geschrieben"), Qt::ElideRight, std::min(kLabelWidth, left - 4)));
    painter.fillRect(QRect(left, top, width, kLaneHeight - 2), palette().base());
    const std::vector<TrendWrite>& writes = trend->Writes();
    for (size_t i = 0; i < writes.size(); ++i) {
        const TrendWrite& write = writes[i];
        if (write.timeMs < fromMs || write.timeMs > toMs)
            continue;
        const int x = XOf(write.timeMs);
        const QColor colour = write.by == TrendWriter::Foreign ? QColor(0xd6, 0x27, 0x28) : QColor(0x1f, 0x77, 0xb4);
        const QPoint triangle[] = {{x - 4, top + 2}, {x + 4, top + 2}, {x, top + 10}};
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPolygon(triangle, 3);
        const int next
            = i + 1 < writes.size() && writes[i + 1].timeMs <= toMs ? XOf(writes[i + 1].timeMs) : left + width;
        if (next - x > 60) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(QRect(x + 6, top, next - x - 8, kLaneHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(QString::fromStdString(trend->ShownWriteText(write)), Qt::ElideRight, next - x - 8));
        }
    }
    painter.setBrush(Qt::NoBrush);
}
