#include "forms/closedlists.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<ClosedLists> g_lists;

// The combo box whose popup window `w` is, or null.
QComboBox *comboOfPopup(const QWidget *w)
{
    auto *combo = w && w->isWindow() ? qobject_cast<QComboBox *>(w->parentWidget()) : nullptr;
    return combo && combo->view() && combo->view()->window() == w ? combo : nullptr;
}

} // namespace

void ClosedLists::install()
{
    if (g_lists || !qApp)
        return;
    g_lists = new ClosedLists(qApp);
    qApp->installEventFilter(g_lists);
}

void ClosedLists::fold(QWidget *popup)
{
    auto *combo = comboOfPopup(popup);
    if (!combo || popup->isVisible())
        return;
    // The popup's layout is done again when it shows, before the list does.
    if (QLayout *layout = popup->layout())
        layout->invalidate();
    combo->view()->setGeometry(QRect());
}

bool ClosedLists::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Polish && type != QEvent::Hide && type != QEvent::LayoutRequest) || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::Polish) {
        // A combo box's list, made with it, has never been shown.
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            fold(combo->view()->window());
        return false;
    }
    // Closed, or laid out anew while closed.
    if (comboOfPopup(widget))
        fold(widget);
    return false;
}
