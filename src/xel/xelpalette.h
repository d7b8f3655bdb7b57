#pragma once

#include <QPalette>

// The colours of the XEL-08 form's value fields and probe cells, by
// XelAlarms::Palette: base and text of the active and inactive groups.
namespace XelPalette {

QPalette inactive();
QPalette alarm();
QPalette normal();
QPalette damage();
// The palette of an XelAlarms::Palette kind; white with black text for any other.
QPalette of(int kind);

} // namespace XelPalette
