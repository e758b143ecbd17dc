#pragma once
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <vector>

// Draws the cells of the traffic table with their texts laid out once and kept: a
// followed table is repainted whole at every refresh, and laying out its few hundred
// texts each time cost most of the monitor's CPU. Background, text colour and font come
// from the model's roles; a selected row is drawn in the palette's highlight.
class TTrafficDelegate : public QStyledItemDelegate {
public:
    explicit TTrafficDelegate(int columns, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static constexpr qsizetype kMaxKept = 4096; // texts per column; a table shows a few dozen
    static constexpr int kMargin = 3;

    mutable std::vector<QHash<QString, QStaticText>> kept; // per column, by text
};
