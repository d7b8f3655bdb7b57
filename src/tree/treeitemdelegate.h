#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>

class QStyle;

// The object tree's delegate. It draws like the standard one and keeps the size
// of every row it measured: the tree's name columns size themselves to their
// contents, so the header measures up to a thousand rows whenever any row's data
// changes (an icon or a colour in an outage), and laying out each row's text again
// is what made that slow. A row's size depends only on what is kept in the key, so
// a changed name, font, icon size or style is measured afresh.
class TreeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TreeItemDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The sizes kept; the store starts again when it reaches `limit`.
    int keptSizes() const { return int(m_sizes.size()); }
    static constexpr int limit = 20000;

    struct Key
    {
        QString text;
        QString font;
        QSize decoration;
        int features = 0;
        int decorationPosition = 0;
        int alignment = 0;
        const QStyle *style = nullptr;
        bool operator==(const Key &o) const
        {
            return text == o.text && font == o.font && decoration == o.decoration && features == o.features
                && decorationPosition == o.decorationPosition && alignment == o.alignment && style == o.style;
        }
    };

private:
    mutable QHash<Key, QSize> m_sizes;
};

size_t qHash(const TreeItemDelegate::Key &key, size_t seed = 0);
