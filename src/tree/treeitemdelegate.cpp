/*
 * Memoises item sizes. sizeHint keeps the standard delegate's answer for rows that give their own
 * size. For other rows it builds a Key from the initialised style option and returns the stored
 * size for an equal key. Otherwise it asks the style once and stores the answer. qHash and
 * Key::operator== compare the same fields, so equal option sets find one entry.
 */
#include "tree/treeitemdelegate.h"

#include <QApplication>
#include <QStyle>

TreeItemDelegate::TreeItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

size_t qHash(const TreeItemDelegate::Key &key, size_t seed)
{
    // The style is hashed by its address, so two style objects never share sizes, even alike ones.
    return qHashMulti(seed, key.text, key.font, key.decoration.width(), key.decoration.height(), key.features,
                      key.decorationPosition, key.alignment, quintptr(key.style));
}

QSize TreeItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The same steps as the standard delegate, with the style's answer kept.
    const QVariant hint = index.data(Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    Key key{opt.text,
            opt.font.key(),
            opt.decorationSize,
            int(opt.features),
            int(opt.decorationPosition),
            int(opt.displayAlignment),
            style};
    const auto kept = m_sizes.constFind(key);
    if (kept != m_sizes.constEnd())
        return kept.value();
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
    // At `limit` (20000) entries the whole store is dropped at once, bounding memory at the cost
    // of measuring rows again.
    if (m_sizes.size() >= limit)
        m_sizes.clear();
    m_sizes.insert(std::move(key), size);
    return size;
}
