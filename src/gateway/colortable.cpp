/*
 * Bounds-checked reads of a colour palette and the icon-size table: the out-parameter is written
 * only for an index inside, otherwise false.
 */
#include "gateway/colortable.h"

namespace ColorTable {

bool paletteColor(const quint32 *palette, int count, int index, quint32 *color)
{
    if (!palette || index < 0 || index >= count)
        return false;
    *color = palette[index];
    return true;
}

bool iconSizeFor(int index, QSize *size)
{
    if (index < 0 || index >= int(sizeof(iconSizeTable) / sizeof(iconSizeTable[0])))
        return false;
    *size = iconSizeTable[index];
    return true;
}

} // namespace ColorTable
