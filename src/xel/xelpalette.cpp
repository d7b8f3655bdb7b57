/*
 * Builds the XEL-08 state palettes, each a fresh QPalette with only Base and Text set for the
 * Active and Inactive groups, and maps an XelAlarms kind to one of them.
 */
#include "xel/xelpalette.h"

#include "xel/xelalarms.h"

namespace XelPalette {

namespace {

QPalette makePalette(const QColor &base, const QColor &text)
{
    QPalette p;
    // The Disabled group is not set, so a disabled field keeps the default palette's colours.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::Text, text);
    }
    return p;
}

} // namespace

QPalette inactive() { return makePalette(QColor(176, 196, 222), Qt::black); }
QPalette alarm() { return makePalette(QColor(250, 128, 114), Qt::white); }
QPalette normal() { return makePalette(QColor(0, 204, 91), Qt::black); }
QPalette damage() { return makePalette(QColor(255, 255, 128), Qt::black); }

QPalette of(int kind)
{
    switch (kind) {
    case XelAlarms::InactivePalette: return inactive();
    case XelAlarms::AlarmPalette: return alarm();
    case XelAlarms::NormalPalette: return normal();
    case XelAlarms::DamagePalette: return damage();
    // Any other int, such as an out-of-range kind, gets a white base with black text.
    default: return makePalette(Qt::white, Qt::black);
    }
}

} // namespace XelPalette
