#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QTabWidget;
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
// Gives `field` the name join(parts). A combo box is read on this platform by
// the item it shows, whatever its name, and by the label that has it as its
// buddy (the labelled-by relation a screen reader follows): one that no label
// of its own captions (a column's heading over several rows, a check box
// beside it) gets a caption of these words that does not show.
void name(QWidget *field, const QStringList &parts);
// The label whose buddy `field` is, among its siblings (as the toolkit looks
// for it); null when none is.
QWidget *captionOf(const QWidget *field);
// Names every field of `grid` (spin box, line edit, combo box, date, or a
// button without a text) that has no name yet: `prefix`, the nearest label or
// text button to its left in its row and, where the grid's first row holds only
// labels (the headings of its columns), its column's heading.
void nameGridFields(QGridLayout *grid, const QString &prefix = QString());
// A button that shows only its icon is read by what it does: its tool tip.
void nameByToolTip(QAbstractButton *button);
// A tab that shows no text (only its icon) is read as `text` (part() of it);
// nothing when `page` is not a page of `tabs`.
void nameTab(QTabWidget *tabs, QWidget *page, const QString &text);

// The state of a device (or of an object with a device in alarm below it) as
// its icon, its row's colour or its tab's dot shows it. AlarmEnded: its
// conditions are over but its alarm is not confirmed yet (the row stays
// yellow, the tab blinks).
enum class DeviceState { Normal, Alarm, Lost, Stopped, AlarmInside, AlarmEnded };
// The state in words, translated; empty for a device in order.
QString stateText(DeviceState state);
// A name as a screen reader reads it with the state beside it ("east,
// Connection lost"); the name alone where all is in order.
QString withState(const QString &name, DeviceState state);

} // namespace AccessibleNames
