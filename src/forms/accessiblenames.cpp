#include "forms/accessiblenames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {

QWidget *widgetAt(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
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
    shown.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return shown;
}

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
    if (field)
        field->setAccessibleName(join(parts));
}

void nameGridFields(QGridLayout *grid, const QString &prefix)
{
    if (!grid)
        return;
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
    if (button)
        button->setAccessibleName(part(button->toolTip()));
}

} // namespace AccessibleNames
