#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemModel;

// Paints one event line: the time in violet, the source in bold black and the
// text in bold in the colour of its level; on a selected row all three in the
// selection's text colour over the selection. A line never wraps: every row
// is as wide as the widest line of the list (so a view with uniform item
// sizes scrolls sideways to the end of each one), and a line that passes an
// edge of the view is cut there with "…" and shown whole in its tooltip.
class LogViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit LogViewDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QColor levelColor(int level);

    // The line of `index` in one piece of text: its time, source and text.
    static QString wholeText(const QModelIndex &index);
    // The line as it is drawn in `option`'s rectangle, within the part of
    // `option`'s view that is on show: its pieces one after the other, the
    // last of them ending in "…" where the line goes on beyond the right edge.
    static QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index);
    // Whether the line does not lie whole in the part of the view on show.
    static bool isCut(const QStyleOptionViewItem &option, const QModelIndex &index);
    // From the left of its row to the end of its text, in `font`.
    static int lineWidth(const QFont &font, const QModelIndex &index);

private:
    // The widest line of the list: every line is measured once, as it comes.
    void watch(const QAbstractItemModel *model, const QFont &font) const;
    void measure(int first, int last) const;

    mutable QPointer<const QAbstractItemModel> m_model;
    mutable QFont m_font;
    mutable int m_widest = 0;
};
