/*
 * An event filter, owned by the window it watches, grows that window whenever an event may change
 * what its layout needs. The constructor records the starting minimum size, and notes a fixed
 * window when its minimum and maximum are equal. install() filters the window's events and fits it
 * once, and each event that changesContents() accepts fits it again.
 */
#include "forms/fittocontents.h"

#include <QEvent>
#include <QWidget>

FitToContents::FitToContents(QWidget *window)
    : QObject(window), m_window(window), m_designed(window->minimumSize()),
      m_fixed(window->minimumSize() == window->maximumSize())
{
}

void FitToContents::install(QWidget *window)
{
    auto *fit = new FitToContents(window);
    window->installEventFilter(fit);
    fit->fit();
}

bool FitToContents::changesContents(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::FontChange:
    case QEvent::LanguageChange:
    case QEvent::StyleChange:
    case QEvent::Show:
        return true;
    default:
        return false;
    }
}

bool FitToContents::eventFilter(QObject *watched, QEvent *event)
{
    if (changesContents(event))
        fit();
    return QObject::eventFilter(watched, event);
}

void FitToContents::fit()
{
    const QSize least = m_designed.expandedTo(m_window->minimumSizeHint());
    if (m_fixed) {
        if (m_window->minimumSize() != least || m_window->maximumSize() != least)
            m_window->setFixedSize(least);
        return;
    }
    if (m_window->minimumSize() != least)
        m_window->setMinimumSize(least);
    // Only grows: a window already larger than the least size keeps its own size.
    if (m_window->width() < least.width() || m_window->height() < least.height())
        m_window->resize(m_window->size().expandedTo(least));
}
