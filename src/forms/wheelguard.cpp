#include "forms/wheelguard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace {

QPointer<WheelGuard> g_guard;

// The value field `w` is, or is a part of (a spin box's or a combo box's line
// edit); null for none. A window ends the search: a combo box's popup list is
// a window of its own and takes the wheel as a list does.
QWidget *enclosingField(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (WheelGuard::isValueField(w))
            return w;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

} // namespace

void WheelGuard::install()
{
    if (g_guard || !qApp)
        return;
    g_guard = new WheelGuard(qApp);
    qApp->installEventFilter(g_guard);
}

bool WheelGuard::isValueField(const QWidget *w)
{
    if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w))
        return true;
    // A scroll bar scrolls; any other slider holds a value.
    return qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Wheel && type != QEvent::Polish) || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::Polish) {
        // A field that took the focus from the wheel would take the next
        // step: the wheel gives a field no focus (a click or the Tab key do).
        if (isValueField(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    QWidget *field = enclosingField(widget);
    if (!field)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (field->hasFocus()) {
        if (widget == field)
            return false;
        // A part of the field under the pointer: the field takes the wheel.
        deliverUpwards(field, wheel);
        return true;
    }
    // Not the field's: the widgets around it, the page that scrolls.
    if (field->isWindow() || !field->parentWidget()) {
        wheel->accept(); // nothing around it; the field keeps its value
        return true;
    }
    deliverUpwards(field->parentWidget(), wheel);
    if (!wheel->isAccepted())
        wheel->accept(); // nothing scrolled; still not the field's
    return true;
}

void WheelGuard::deliverUpwards(QWidget *target, QWheelEvent *event)
{
    const QPointF global = event->globalPosition();
    for (QWidget *w = target; w; w = w->parentWidget()) {
        QWheelEvent copy(w->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(), event->buttons(),
                         event->modifiers(), event->phase(), event->inverted(), event->source(),
                         event->pointingDevice());
        copy.setTimestamp(event->timestamp());
        copy.ignore();
        QCoreApplication::sendEvent(w, &copy);
        if (copy.isAccepted()) {
            event->accept();
            return;
        }
        if (w->isWindow() || w->testAttribute(Qt::WA_NoMousePropagation))
            break;
    }
    event->ignore();
}
