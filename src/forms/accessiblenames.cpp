/*
 * Builds the names that screen readers announce for form fields, from the texts of the labels
 * around them. part reduces a label's text to its spoken words, and join puts the non-empty ones
 * together. name sets the result on a field and gives a combo box a caption label as well.
 * nameGridFields walks a grid layout and names each unnamed field by a prefix, the nearest label
 * to its left and, when the first row holds only labels, its column heading. stateText and
 * withState add a device state to a name.
 */
#include "forms/accessiblenames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {

// Marks a caption made here for a combo box that no label on the screen captions.
const char unshownCaption[] = "dozUnshownCaption";

// `box` labelled (for a screen reader) by `text`: by the label on the screen
// that has it as its buddy, or else by a caption of its own that does not show.
void captionComboBox(QComboBox *box, const QString &text)
{
    QWidget *parent = box->parentWidget();
    if (!parent || text.isEmpty())
        return;
    auto *caption = qobject_cast<QLabel *>(AccessibleNames::captionOf(box));
    // A label the user can see already captions the box; only a hidden caption made here is
    // updated.
    if (caption && !caption->property(unshownCaption).toBool())
        return;
    if (!caption) {
        caption = new QLabel(parent);
        caption->setObjectName(box->objectName() + QLatin1String("_caption"));
        caption->setProperty(unshownCaption, true);
        caption->setTextFormat(Qt::PlainText);
        caption->hide(); // also once its window shows
        caption->setBuddy(box);
    }
    // No "&" of the words a shortcut of the box.
    caption->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    // The shown text escapes ampersands so that "R&D" shows as "R&D" with no shortcut, while the
    // accessible name keeps the words as given.
    caption->setAccessibleName(text);
}

QWidget *widgetAt(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    // Null for an empty cell, or for a cell that holds a nested layout rather than a widget.
    return item ? item->widget() : nullptr;
}

// The text a widget of a grid shows as a label: a label's, or a text button's.
QString labelText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return AccessibleNames::buttonText(button->text());
    return QString();
}

// A button with text names itself, so only buttons without text count as fields here, next to spin
// boxes, line edits and combo boxes.
bool isField(const QWidget *w)
{
    if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QComboBox *>(w))
        return true;
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    return button && button->text().isEmpty();
}

} // namespace

namespace AccessibleNames {

// Example: "  Port\n number :" simplifies to "Port number :", loses the colon and is trimmed to
// "Port number".
QString part(const QString &labelText)
{
    // A label in rich text ("<html>...Object name...") reads as it shows.
    const QString shown = Qt::mightBeRichText(labelText) ? QTextDocumentFragment::fromHtml(labelText).toPlainText()
                                                         : labelText;
    QString text = shown.simplified();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

QString buttonText(const QString &text)
{
    QString shown = text;
    // A doubled "&" is parked on \x01 so that removing the shortcut markers keeps it: "Save &&
    // &Close" gives "Save & Close".
    shown.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return shown;
}

// Empty parts are dropped: {"", "Limits:", "High"} gives "Limits, High".
QString join(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts) {
        const QString words = part(p);
        if (!words.isEmpty())
            kept << words;
    }
    return kept.join(QStringLiteral(", "));
}

void name(QWidget *field, const QStringList &parts)
{
    if (!field)
        return;
    const QString text = join(parts);
    field->setAccessibleName(text);
    if (auto *box = qobject_cast<QComboBox *>(field))
        captionComboBox(box, text);
}

QWidget *captionOf(const QWidget *field)
{
    const QWidget *parent = field ? field->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    // The first label among the field's siblings whose buddy is the field.
    for (QObject *child : parent->children())
        if (auto *label = qobject_cast<QLabel *>(child); label && label->buddy() == field)
            return label;
    return nullptr;
}

void nameGridFields(QGridLayout *grid, const QString &prefix)
{
    if (!grid)
        return;
    // The first row is taken as headings only when more rows follow and each of its cells is empty
    // or a label.
    bool headed = grid->rowCount() > 1;
    for (int column = 0; column < grid->columnCount() && headed; ++column) {
        QWidget *w = widgetAt(grid, 0, column);
        headed = !w || qobject_cast<QLabel *>(w);
    }
    for (int row = headed ? 1 : 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            QWidget *field = widgetAt(grid, row, column);
            if (!field || !isField(field) || !field->accessibleName().isEmpty())
                continue;
            // A field spanning columns is met once per column: named at the first.
            QString rowLabel;
            // The scan walks left to the nearest cell with label text, passing over the cells of
            // the same spanning field and over empty ones, so a field in column 3 takes the label
            // in column 1 when column 2 is empty.
            for (int left = column - 1; left >= 0 && rowLabel.isEmpty(); --left) {
                QWidget *w = widgetAt(grid, row, left);
                if (w != field)
                    rowLabel = labelText(w);
            }
            const QString heading = headed ? labelText(widgetAt(grid, 0, column)) : QString();
            name(field, {prefix, rowLabel, heading});
        }
    }
}

void nameByToolTip(QAbstractButton *button)
{
    // The tooltip passes through part, so a rich-text tooltip is read as plain words.
    if (button)
        button->setAccessibleName(part(button->toolTip()));
}

void nameTab(QTabWidget *tabs, QWidget *page, const QString &text)
{
    // Nothing is named when either pointer is null or the page is not a page of `tabs`.
    const int index = tabs && page ? tabs->indexOf(page) : -1;
    if (index >= 0)
        tabs->tabBar()->setAccessibleTabName(index, part(text));
}

QString stateText(DeviceState state)
{
    switch (state) {
    case DeviceState::Alarm:
        return QCoreApplication::translate("AccessibleNames", "Alarm");
    case DeviceState::Lost:
        return QCoreApplication::translate("AccessibleNames", "Connection lost");
    case DeviceState::Stopped:
        return QCoreApplication::translate("AccessibleNames", "Communication stopped");
    case DeviceState::AlarmInside:
        return QCoreApplication::translate("AccessibleNames", "Alarm inside");
    case DeviceState::AlarmEnded:
        return QCoreApplication::translate("AccessibleNames", "Alarm ended, not confirmed");
    case DeviceState::Normal:
        // Normal gives no text, so withState leaves the name unchanged.
        break;
    }
    return QString();
}

QString withState(const QString &name, DeviceState state)
{
    const QString said = stateText(state);
    // "Pump 3" in the Lost state reads "Pump 3, Connection lost".
    return said.isEmpty() ? name : name + QStringLiteral(", ") + said;
}

} // namespace AccessibleNames
