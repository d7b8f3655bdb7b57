#include "forms/pagescroll.h"

#include <QEvent>
#include <QScrollBar>

PageScroll::PageScroll(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize PageScroll::minimumSizeHint() const
{
    QSize least = QScrollArea::minimumSizeHint();
    if (const QWidget *contents = widget()) {
        // A page placed by hand (no layout) states its need as its minimum size.
        const int needed = qMax(contents->minimumSizeHint().width(), contents->minimumWidth());
        // Room for the vertical scroll bar, which comes whenever the page is too low.
        least.setWidth(needed + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
    }
    return least;
}

QSize PageScroll::sizeHint() const
{
    return QScrollArea::sizeHint().expandedTo(minimumSizeHint());
}

bool PageScroll::viewportEvent(QEvent *event)
{
    // The contents' need changed (a text, a font, a child shown): the layouts
    // around the page ask again.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}
