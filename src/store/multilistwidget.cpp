/*
 * A combo box that turns every item of its model into an unchecked check box and shows the checked
 * texts in its closed field. The constructor ties three model signals to slots. Inserted rows are
 * made checkable, and removals and item edits each rescan the whole model through
 * collectCheckedItems(). That rescan rebuilds the checked texts and rows, derives the display text
 * and repaints. While many items are edited in a row, itemChanged is disconnected, so the scan
 * runs once at the end and not once per edit.
 */
#include "store/multilistwidget.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

MultiListWidget::MultiListWidget() : QComboBox(nullptr)
{
    // The model is the combo box's default one, a QStandardItemModel, so the cast gives the model
    // whose signals are watched from here on.
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    connect(model, &QStandardItemModel::rowsInserted, this, &MultiListWidget::slotModelRowsInserted);
    connect(model, &QStandardItemModel::rowsRemoved, this, &MultiListWidget::slotModelRowsRemoved);
    connect(model, &QStandardItemModel::itemChanged, this, &MultiListWidget::slotModelItemChanged);
}

MultiListWidget::~MultiListWidget() = default;

// itemChanged is disconnected during the loop: each setFlags and setCheckState would otherwise
// emit it and rescan the whole model once per edit.
void MultiListWidget::slotModelRowsInserted(const QModelIndex &, int first, int last)
{
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    disconnect(model, &QStandardItemModel::itemChanged, this, &MultiListWidget::slotModelItemChanged);
    for (int row = first; row <= last; ++row) {
        QStandardItem *item = model->item(row);
        if (!item)
            continue;
        // The flags replace the item's own flags, so the item is not selectable and only its check
        // state can change.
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

// Only checks items and never unchecks them. Each text checks the first row with that text; a text
// with no matching row is ignored. With texts {"A", "A"}, the first "A" row is checked twice. The
// single collect at the end stands for all the edits.
void MultiListWidget::setCheckedTexts(const QStringList &texts)
{
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    disconnect(model, &QStandardItemModel::itemChanged, this, &MultiListWidget::slotModelItemChanged);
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

// Rebuilds both lists from nothing, in row order, so checkedTextList[i] is always the text of row
// checkedRowList[i].
void MultiListWidget::collectCheckedItems()
{
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    checkedTextList.clear();
    checkedRowList.clear();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem *item = model->item(row);
        if (item && item->checkState() == Qt::Checked) {
            checkedTextList << item->text();
            checkedRowList << row;
        }
    }
    updateDisplayText();
    repaint();
}

// With no checked row the field reads "All". Otherwise the joined texts are elided from the right
// to fit the width less 26 pixels.
void MultiListWidget::updateDisplayText()
{
    if (checkedRowList.isEmpty()) {
        displayText = QStringLiteral("All");
        return;
    }
    displayText = checkedTextList.join(QStringLiteral(", "));
    // For a width of 126, available is 100. If the joined text measures 130 pixels, characters are
    // chopped until the text plus "..." measures 100 or less.
    const int available = width() - 26;
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(displayText) <= available)
        return;
    const QString dots = QStringLiteral("...");
    // If not even one character fits beside the dots, the loop empties the text and the field
    // shows "..." alone.
    while (!displayText.isEmpty() && fm.horizontalAdvance(displayText + dots) > available)
        displayText.chop(1);
    displayText += dots;
}

// The style draws only the frame and the arrow, because the current text and icon are cleared
// first. The display text is then drawn by hand, inset by textMargins.
void MultiListWidget::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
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
    // Eliding depends on the width, so every resize derives the display text again.
    updateDisplayText();
}
