#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QGridLayout;
class QWidget;

// Names a screen reader reads for value fields and for buttons that show no
// text of their own. Without one the toolkit reads a field by the title of the
// group it stands in ("Polling interval" for every interval), a check box
// without a text as nothing, and a tool button by its text ("...").
namespace AccessibleNames {

// A label's words as a part of a name: without the line breaks, a colon at its
// end and the blanks around them ("Lower \nthreshold:" reads "Lower threshold"),
// a label in rich text as it shows.
QString part(const QString &labelText);
// A button's text as it shows: without the shortcut's mark ("&&" is one "&").
QString buttonText(const QString &text);
// The parts (each as part() gives it, empty ones left out) joined by ", ".
QString join(const QStringList &parts);
// Gives `field` the name join(parts).
void name(QWidget *field, const QStringList &parts);
// Names every field of `grid` (spin box, line edit, combo box, date, or a
// button without a text) that has no name yet: `prefix`, the nearest label or
// text button to its left in its row and, where the grid's first row holds only
// labels (the headings of its columns), its column's heading.
void nameGridFields(QGridLayout *grid, const QString &prefix = QString());
// A button that shows only its icon is read by what it does: its tool tip.
void nameByToolTip(QAbstractButton *button);

} // namespace AccessibleNames
