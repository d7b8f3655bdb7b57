#pragma once

#include <QRect>
#include <QSize>

// Where a window of its own goes on a screen: wholly inside the screen's free
// area (without the panels), title bar included, so that it can be seen,
// dragged and closed.
namespace WindowPlacement {

// `frame` (a window's outer rectangle, its frame and title bar included) moved,
// and shrunk where it is larger than `available` (never below `least`, the
// frame of the window's least size), so that it lies wholly inside
// `available`. Across a width (a height) that it cannot fit even at its least
// size, it starts at the left (top) edge of `available`, which keeps its title
// bar and its close button's corner on the screen.
QRect fit(const QRect &frame, const QRect &available, const QSize &least = QSize(0, 0));

} // namespace WindowPlacement
