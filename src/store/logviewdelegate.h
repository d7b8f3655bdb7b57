#pragma once

#include <QStyledItemDelegate>

// Paints one event line: the time in violet, the source in bold black and the
// text in bold in the colour of its level.
class LogViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit LogViewDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QColor levelColor(int level);
};
