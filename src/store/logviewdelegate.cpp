/*
 * Paints each log row by hand from the model's time, source, text and level roles, placing the
 * three strings left to right on one line, then hands the row to the base painter.
 */
#include "store/logviewdelegate.h"

#include <QPainter>

#include "store/loglistmodel.h"

LogViewDelegate::LogViewDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Level 0 is red, 1 orange and 2 green; any other level, negative ones included, is black.
QColor LogViewDelegate::levelColor(int level)
{
    switch (level) {
    case 0: return QColor(255, 0, 0);
    case 1: return QColor(204, 102, 0);
    case 2: return QColor(24, 162, 99);
    default: return QColor(Qt::black);
    }
}

void LogViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QString source = index.data(LogListModel::SourceRole).toString();
    const QString time = index.data(LogListModel::TimeRole).toString();
    const QString text = index.data(LogListModel::TextRole).toString();
    const int level = index.data(LogListModel::LevelRole).toInt();

    painter->save();
    // Clipping keeps long text inside this row's rectangle.
    painter->setClipRect(option.rect);
    painter->setPen(QColor(123, 89, 239));
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, time);

    painter->setPen(Qt::black);
    QFont bold = option.font;
    bold.setWeight(QFont::Bold);
    const QFontMetrics fm(bold);
    QRect r = option.rect;
    // Each part starts two pixels past the width of the one before, measured in the bold font.
    r.translate(fm.boundingRect(time).width() + 2, 0);
    painter->setFont(bold);
    painter->drawText(r, Qt::TextSingleLine, source);
    r.translate(fm.boundingRect(source).width() + 2, 0);
    painter->setPen(levelColor(level));
    painter->setFont(bold);
    painter->drawText(r, Qt::TextSingleLine, text);
    painter->restore();

    QStyledItemDelegate::paint(painter, option, index);
}
