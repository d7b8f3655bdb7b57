#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

// The mouse wheel over a form scrolls the form: a value field (a spin box, a
// date or time field, a combo box, a slider) takes the wheel only while it has
// the keyboard focus, and the wheel gives it no focus. Over a field without
// the focus the wheel goes to the widgets around it, up to the page or window
// that scrolls, as if the field were not there.
//
// One filter for the whole program, on the application object: every window,
// form and dialog built after install() behaves so, without a line of its own.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Installs the filter on the application (once; later calls do nothing).
    static void install();
    // Whether `w` is a value field the wheel would change.
    static bool isValueField(const QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QObject *parent) : QObject(parent) {}
    // Sends the wheel to `target` and on to its ancestors, as the toolkit hands
    // on a wheel no widget took, until one takes it or the window is reached.
    // `event` is accepted when one took it.
    static void deliverUpwards(QWidget *target, QWheelEvent *event);
};
