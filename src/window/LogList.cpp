/*
 * Shows text lines as rows of equal height and computes the layout instead of storing it. The
 * vertical scroll bar counts rows and the horizontal one pixels; painting, hit testing and
 * selection all derive their positions from these two values and RowHeight. The only layout state
 * kept is `widest`, the widest text measured so far, which grows with inserted rows and starts
 * again at a model reset or font change. Whatever changes it or the row count must then call
 * UpdateScrollBars and repaint.
 */
#include "LogList.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <vector>

TLogList::TLogList(QWidget* parent)
    : QAbstractItemView(parent)
{
    setModel(&model);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        widest = 0;
        UpdateScrollBars();
        viewport()->update();
    });
}

int TLogList::RowHeight() const
{
    // Never below 1, because other methods divide by it.
    return std::max(1, fontMetrics().lineSpacing());
}

int TLogList::RowsShown() const
{
    // Counts whole rows only: a viewport of 100 pixels with rows of 16 gives 6. The minimum of 1
    // keeps paging moving in a very low window.
    return std::max(1, viewport()->height() / RowHeight());
}

int TLogList::RowWidth() const
{
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The text margin is counted on both sides so the longest line is not cut off. At least the
    // viewport's width is used, so a selected row is filled right across.
    return std::max(widest + 2 * margin + 1, viewport()->width());
}

QRect TLogList::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != &model)
        return {};
    // In viewport coordinates: with rows of 16 pixels and the bar at 10, row 12 starts at 192 -
    // 160 = 32.
    return {-horizontalOffset(), index.row() * RowHeight() - verticalOffset(), RowWidth(), RowHeight()};
}

void TLogList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int row = index.row();
    const int shown = RowsShown();
    switch (hint) {
    // Scrolls as little as possible: with 6 rows shown from row 10, row 15 moves nothing and row
    // 16 sets the bar to 11.
    case EnsureVisible:
        if (row < bar->value())
            bar->setValue(row);
        else if (row >= bar->value() + shown)
            bar->setValue(row - shown + 1);
        break;
    case PositionAtTop:
        bar->setValue(row);
        break;
    // Near the start of the list this difference can be negative; setValue limits it to the bar's
    // range.
    case PositionAtBottom:
        bar->setValue(row - shown + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - shown / 2);
        break;
    }
}

QModelIndex TLogList::indexAt(const QPoint& point) const
{
    const int y = point.y() + verticalOffset();
    // Negative values are refused before the division, which rounds towards zero and would turn -5
    // / 16 into row 0.
    if (point.y() < 0 || y < 0)
        return {};
    return model.index(y / RowHeight());
}

QModelIndex TLogList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = model.rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // Without a current row, -1 makes a step down land on row 0. Results outside the list are
    // limited at the end, which needs the list to be non-empty.
    int row = current.isValid() ? current.row() : -1;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = row < 0 ? 0 : row - 1;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= RowsShown();
        break;
    case MovePageDown:
        row += RowsShown();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    // Left and right only scroll; returning the current index leaves the cursor where it is.
    case MoveLeft:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return current;
    case MoveRight:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return current;
    }
    return model.index(std::clamp(row, 0, rows - 1));
}

int TLogList::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TLogList::verticalOffset() const
{
    return verticalScrollBar()->value() * RowHeight();
}

bool TLogList::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void TLogList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // A drag upwards or to the left gives an inverted rectangle. Only its vertical extent matters,
    // since whole rows are selected.
    const QRect area = rect.normalized();
    const int rows = model.rowCount();
    const int top = (area.top() + verticalOffset()) / RowHeight();
    const int bottom = (area.bottom() + verticalOffset()) / RowHeight();
    if (area.bottom() + verticalOffset() < 0 || top >= rows) {
        // The command is carried out even with nothing to select, so one that clears still removes
        // the old selection.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(
        QItemSelection(model.index(std::max(top, 0)), model.index(std::min(bottom, rows - 1))), command);
}

QRegion TLogList::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const QRect first = visualRect(model.index(range.top()));
        const QRect last = visualRect(model.index(range.bottom()));
        // A range has no gaps, so the rectangles of its first and last row span it.
        region += (first | last) & viewport()->rect();
    }
    return region;
}

void TLogList::rowsInserted(const QModelIndex& parent, int first, int last)
{
    QAbstractItemView::rowsInserted(parent, first, last);
    const QScrollBar* bar = verticalScrollBar();
    // Must be read before the range grows. With 100 rows and 6 shown the maximum is 94; one more
    // row makes it 95, and a view at 94 follows while one at 50 stays put.
    const bool atEnd = bar->value() >= bar->maximum();
    Measure(first, last);
    UpdateScrollBars();
    if (atEnd)
        verticalScrollBar()->setValue(bar->maximum());
    viewport()->update();
}

void TLogList::Measure(int first, int last)
{
    const QFontMetrics metrics = fontMetrics();
    // Only raises the width, so an insertion costs just its new rows. An empty list passes last =
    // -1 and the loop does not run.
    for (int row = first; row <= last; ++row)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(model.Row(row))));
}

void TLogList::UpdateScrollBars()
{
    const int shown = RowsShown();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(1);
    vertical->setPageStep(shown);
    vertical->setRange(0, std::max(0, model.rowCount() - shown));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    horizontal->setPageStep(viewport()->width());
    horizontal->setRange(0, std::max(0, RowWidth() - viewport()->width()));
}

void TLogList::updateGeometries()
{
    UpdateScrollBars();
    QAbstractItemView::updateGeometries();
}

void TLogList::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TLogList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The option is reused for all rows, so each starts from this saved state; otherwise one row's
    // selected or focus flag would carry over to the next.
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() || viewport()->hasFocus();
    const int first = verticalScrollBar()->value();
    // One row more than fits whole, so that a partly visible row at the bottom is painted too.
    const int last = std::min(model.rowCount() - 1, first + RowsShown());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model.index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, option, index);
    }
}

QString TLogList::SelectedText() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Ranges follow the order of selecting, not of the list; sorting and removing duplicates gives
    // each row once, from top to bottom.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows.size()));
    for (int row : rows)
        lines.push_back(QString::fromUtf8(model.Row(row)));
    return lines.join(QLatin1Char('\n'));
}

void TLogList::CopySelection()
{
    // Without a selection the clipboard keeps its contents.
    if (selectionModel()->hasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

void TLogList::keyPressEvent(QKeyEvent* event)
{
    // Taken before the base class, whose own copy handling takes only the current item.
    if (event == QKeySequence::Copy) {
        CopySelection();
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void TLogList::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Kopieren"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    connect(copy, &QAction::triggered, this, [this] { CopySelection(); });
    QAction* all = menu.addAction(tr("Alles auswählen"));
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(model.rowCount() > 0);
    connect(all, &QAction::triggered, this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

void TLogList::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // Starts from 0, since a smaller font can make the widest line narrower. This measures every
    // row again.
    widest = 0;
    Measure(0, model.rowCount() - 1);
    UpdateScrollBars();
    viewport()->update();
}
