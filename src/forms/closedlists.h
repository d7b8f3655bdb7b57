#pragma once

#include <QObject>

class QWidget;

// A combo box's list of items, while it is closed, shows nothing, and a screen
// reader is told so: its items are reported as not showing, whether the combo
// box stands on the page on show or on one that is not. (The toolkit tells an
// item's visibility by where it would lie in its list, which keeps its last
// size while it is closed.) While closed, the list is laid out at no size;
// its popup lays it out again as it opens.
//
// One filter for the whole program, on the application object: every combo
// box of every window built after install() behaves so.
class ClosedLists : public QObject
{
    Q_OBJECT
public:
    // Installs the filter on the application (once; later calls do nothing).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ClosedLists(QObject *parent) : QObject(parent) {}
    // Lays the closed list of `popup` (a combo box's popup window) out at no
    // size, until the popup opens again.
    static void fold(QWidget *popup);
};
