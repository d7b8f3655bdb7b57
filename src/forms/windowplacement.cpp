#include "forms/windowplacement.h"

#include <QtGlobal>

namespace WindowPlacement {

QRect fit(const QRect &frame, const QRect &available, const QSize &least)
{
    if (!available.isValid())
        return frame;
    const QSize floor = least.expandedTo(QSize(0, 0));
    const QSize size(qMax(qMin(frame.width(), available.width()), floor.width()),
                     qMax(qMin(frame.height(), available.height()), floor.height()));
    // Right and bottom first, then left and top: where both cannot hold, the
    // top-left corner (the title bar) stays on the screen.
    const int x = qMax(available.left(), qMin(frame.left(), available.right() + 1 - size.width()));
    const int y = qMax(available.top(), qMin(frame.top(), available.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

} // namespace WindowPlacement
