#pragma once
#include <QAbstractItemView>

#include "LogModel.h"

class QContextMenuEvent;
class QKeyEvent;
class QPaintEvent;

// The window's read-only log list over its own TLogModel: one row per line, all rows one text
// line high and as wide as the widest line, no wrapping. A line added costs the same however
// many there are (nothing is laid out again); the list follows the newest line while it is
// scrolled to the end, and copies the selected lines (Ctrl+C, context menu).
class TLogList : public QAbstractItemView {
    Q_OBJECT

public:
    explicit TLogList(QWidget* parent = nullptr);

    TLogModel& Model() { return model; }
    // The selected rows' texts, one line each, top to bottom.
    QString SelectedText() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int RowHeight() const;
    int RowsShown() const; // rows that fit the viewport whole, at least one
    int RowWidth() const;
    void Measure(int first, int last);
    void UpdateScrollBars();
    void CopySelection();

    TLogModel model;
    int widest = 0; // the widest row's text in pixels, in the list's font
};
