#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// The station's standard modal boxes. Both run a nested event loop: timers,
// sockets, traps and alarms are served while they are open.

// True while a confirmBox question is open; an alarm that begins meanwhile does
// not bring a hidden main window back.
extern bool questionOpen;

// The fixed questions, by kind.
enum ConfirmKind {
    ConfirmAllAlarms = 2,  // "Confirm all alarms?"
    ConfirmDuplicateIp = 3, // "A device with such an IP address already exists, continue?"
    ConfirmQuit = 4,        // "Quit the application?"
    ConfirmReboot = 5,      // "Reboot device?"
    ConfirmDiscard = 6      // "The changes you made will be lost, continue?"
};

// Asks the question of `kind` (2 to 6) with OK and Cancel in a box titled
// "XEL Dozidez"; `flag` (every caller passes &questionOpen) is true while the box
// is open. True only on OK; another kind shows nothing and returns false. A
// `note` (what the answer costs) stands before the question, in a warning box.
bool confirmBox(bool *flag, int kind, const QString &note = QString());

// The same question without a nested event loop: the box opens and the call
// returns at once; `onAnswer` gets true for OK when the operator closes it.
// questionOpen is set while it is open. For questions asked from alarm paths.
void confirmBoxLater(QWidget *parent, int kind, const QString &objectName, std::function<void(bool)> onAnswer);

// Any OK/Cancel question without a nested event loop, as confirmBoxLater.
void askLater(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
              const QString &iconPath, const QString &objectName, std::function<void(bool)> onAnswer);

// The question text and window icon of a kind; empty for a kind outside 2 to 6.
QString confirmText(int kind);
QString confirmIconPath(int kind);

// A message with a title, the information image and one OK button; a screen
// reader reads its title and its text.
void showInfoBox(const QString &title, const QString &text);

// A warning with a title and one OK button that does not wait: the call
// returns at once and the box goes when closed. A box of `objectName` that
// `parent` shows already takes the new text instead of a second box.
void showWarningLater(QWidget *parent, const QString &title, const QString &text, const QString &objectName);

// From this call until stopAnsweringBoxes(), every message box, the ones open
// now and each one shown later, is answered at once as its OK button would
// answer it (its default button where it has no OK), and a box that shows how
// far a step of the start is (a progress dialog, which has no OK) is
// cancelled: a signal that ends the station while it starts takes the way out
// of the box it meets.
void answerBoxesWithOk();
void stopAnsweringBoxes();

// Why the start ends once the box of the start that shows now is answered (a
// port or the working folder in use, no tray, a database that cannot be
// used): the line that end writes. An end of the start that does not wait
// for the answer (the display's loss at the box) says it in its own line.
// Empty while no such box shows.
void setStartEnding(const QString &why);
QString startEnding();
