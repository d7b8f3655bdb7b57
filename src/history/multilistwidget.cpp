/*
 * A combo box whose items are checkboxes. Each inserted row is made checkable and unchecked. Each
 * check change or removal rebuilds the checked texts and rows, and recomputes and repaints the
 * drawn text. The drawn text is the checked texts joined by commas, or "All" when none is checked,
 * cut with "..." to fit the box. paintEvent draws it over a combo frame whose own current text is
 * cleared. A factory installed on the first construction gives screen readers an interface that
 * reads that text and opens or closes the popup.
 */
#include "history/multilistwidget.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The box for a screen reader: a combo box read as what it shows, where the
// toolkit's own would read its current item; its list and its press (open and
// close the list) as the toolkit's.
class MultiListAccessible : public QAccessibleWidget
{
public:
    explicit MultiListAccessible(MultiListWidget *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        // Name and value both give the text as drawn; spokenText falls back to the joined text
        // while displayText is still empty.
        if (t == QAccessible::Name || t == QAccessible::Value)
            return box()->spokenText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    // The single child is the popup's list view.
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Reported as expanded exactly while the popup list is visible.
        s.expanded = box()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        // The show-menu and press actions both toggle the popup; any other action goes to the base
        // class.
        if (name != showMenuAction() && name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    MultiListWidget *box() const { return static_cast<MultiListWidget *>(widget()); }
};

QAccessibleInterface *multiListAccessible(const QString &className, QObject *object)
{
    // Returns null for any other class name, so other widgets keep their usual interfaces.
    if (className == QLatin1String("MultiListWidget") && object && object->isWidgetType())
        return new MultiListAccessible(static_cast<MultiListWidget *>(object));
    return nullptr;
}

} // namespace

MultiListWidget::MultiListWidget() : QComboBox(nullptr)
{
    // A function-local static runs its initializer once per process, so the factory is installed
    // only by the first box built.
    static const bool readAsShown = [] {
        QAccessible::installFactory(multiListAccessible);
        return true;
    }();
    Q_UNUSED(readAsShown)
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    connect(model, &QStandardItemModel::rowsInserted, this, &MultiListWidget::slotModelRowsInserted);
    connect(model, &QStandardItemModel::rowsRemoved, this, &MultiListWidget::slotModelRowsRemoved);
    connect(model, &QStandardItemModel::itemChanged, this, &MultiListWidget::slotModelItemChanged);
}

MultiListWidget::~MultiListWidget() = default;

void MultiListWidget::slotModelRowsInserted(const QModelIndex &, int first, int last)
{
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    // itemChanged is cut off while flags and check states are set, so that each row does not rerun
    // collectCheckedItems.
    disconnect(model, &QStandardItemModel::itemChanged, this, &MultiListWidget::slotModelItemChanged);
    for (int row = first; row <= last; ++row) {
        QStandardItem *item = model->item(row);
        if (!item)
            continue;
        // Checkable and enabled but not selectable.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    connect(model, &QStandardItemModel::itemChanged, this, &MultiListWidget::slotModelItemChanged);
}

void MultiListWidget::slotModelRowsRemoved(const QModelIndex &, int, int)
{
    collectCheckedItems();
}

void MultiListWidget::slotModelItemChanged(QStandardItem *)
{
    collectCheckedItems();
}

void MultiListWidget::setCheckedTexts(const QStringList &texts)
{
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    disconnect(model, &QStandardItemModel::itemChanged, this, &MultiListWidget::slotModelItemChanged);
    // Each text checks only the first row carrying it; texts with no row are ignored and rows
    // already checked stay checked. The single collectCheckedItems at the end replaces one per
    // change.
    for (const QString &text : texts) {
        for (int row = 0; row < model->rowCount(); ++row) {
            QStandardItem *item = model->item(row);
            if (item && item->text() == text) {
                item->setCheckState(Qt::Checked);
                break;
            }
        }
    }
    connect(model, &QStandardItemModel::itemChanged, this, &MultiListWidget::slotModelItemChanged);
    collectCheckedItems();
}

void MultiListWidget::collectCheckedItems()
{
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    // Rebuilt from scratch in row order, so checkedRowList stays ascending.
    checkedTextList.clear();
    checkedRowList.clear();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem *item = model->item(row);
        if (item && item->checkState() == Qt::Checked) {
            checkedTextList << item->text();
            checkedRowList << row;
        }
    }
    // Kept so that announceText speaks only when the drawn text really changed.
    const QString before = displayText;
    updateDisplayText();
    repaint();
    announceText(before);
}

QString MultiListWidget::spokenText() const { return displayText.isEmpty() ? joinedText() : displayText; }

QString MultiListWidget::joinedText() const
{
    return checkedRowList.isEmpty() ? QStringLiteral("All") : checkedTextList.join(QStringLiteral(", "));
}

void MultiListWidget::announceText(const QString &before)
{
    // Nothing is sent while no accessibility client is active.
    if (displayText == before || !QAccessible::isActive())
        return;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleValueChangeEvent value(this, displayText);
    QAccessible::updateAccessibility(&value);
}

void MultiListWidget::updateDisplayText()
{
    displayText = joinedText();
    if (checkedRowList.isEmpty())
        return;
    const int available = width() - 26;
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(displayText) <= available)
        return;
    const QString dots = QStringLiteral("...");
    // Chops one character at a time until the text plus "..." fits; if nothing fits, only "..."
    // remains.
    while (!displayText.isEmpty() && fm.horizontalAdvance(displayText + dots) > available)
        displayText.chop(1);
    displayText += dots;
}

void MultiListWidget::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the frame and arrow without a current text or icon; displayText is drawn
    // over them instead.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect textRect = rect().adjusted(textMargins.left(), textMargins.top(), textMargins.right(),
                                           textMargins.bottom());
    painter.drawText(textRect, Qt::AlignVCenter, displayText);
}

void MultiListWidget::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    // A new width can change where the text is cut, so the text is recomputed and announced if it
    // changed.
    const QString before = displayText;
    updateDisplayText();
    announceText(before);
}
