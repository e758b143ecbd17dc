/*
 * Paints a table cell in two steps: the background, then a text layout taken from a cache. The
 * cache has one hash per column, looked up by the displayed text, and a text missing there is laid
 * out and added during painting. This makes repainting unchanged cells cheap.
 */
#include "TrafficDelegate.h"

#include <QFontMetrics>
#include <QPainter>

// `columns` fixes the number of caches; cells in columns beyond it get a background but no text.
TTrafficDelegate::TTrafficDelegate(int columns, QObject* parent)
    : QStyledItemDelegate(parent)
    , kept(static_cast<size_t>(columns))
{ }

void TTrafficDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.isValid())
            painter->fillRect(option.rect, background.value<QBrush>());
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const size_t column = static_cast<size_t>(index.column());
    if (text.isEmpty() || column >= kept.size())
        return;

    const QVariant font = index.data(Qt::FontRole);
    const QFont& face = font.isValid() ? font.value<QFont>() : option.font;
    QHash<QString, QStaticText>& texts = kept[column];
    auto it = texts.find(text);
    if (it == texts.end()) {
        // A full cache is emptied at once instead of tracking which texts are old. Those still
        // visible are laid out again on their next paint.
        if (texts.size() >= kMaxKept)
            texts.clear();
        QStaticText laidOut(text);
        // Without this, text that looks like markup could be drawn as rich text.
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laid out with the font used for drawing, so the first draw need not do it.
        laidOut.prepare(QTransform(), face);
        it = texts.insert(text, laidOut);
    }

    QColor colour = option.palette.color(QPalette::Text);
    if (selected) {
        colour = option.palette.color(QPalette::HighlightedText);
    } else {
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (foreground.isValid())
            colour = foreground.value<QBrush>().color();
    }
    painter->save();
    // Longer text is cut at the margin, without an ellipsis. The clip, font and pen are undone by
    // restore(), since the painter goes on to other cells.
    painter->setClipRect(option.rect.adjusted(kMargin, 0, -kMargin, 0));
    painter->setFont(face);
    painter->setPen(colour);
    // Centres the text vertically: a cell 24 high with a font height of 16 puts the top 4 below
    // the cell's edge.
    const int top = option.rect.top() + (option.rect.height() - QFontMetrics(face).height()) / 2;
    painter->drawStaticText(QPointF(option.rect.left() + kMargin, top), *it);
    painter->restore();
}
