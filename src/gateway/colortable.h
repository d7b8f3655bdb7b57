#pragma once

#include <QSize>
#include <QtGlobal>

// The shared colour table of the lamps and legends (as 0xAARRGGBB, all opaque),
// the three palettes that turn a state number into a lamp colour, and the icon
// sizes that the icon-size setting selects from. A palette or the size table is
// read with an index from 0 to its size minus one; a reader leaves its lamp or
// icon unchanged for any other index (see paletteColor / iconSizeFor).
namespace ColorTable {

constexpr quint32 lightGreen = 0xffc6ffc6;  // 198, 255, 198
constexpr quint32 red = 0xffff0000;         // Qt::red
constexpr quint32 violet = 0xff9c00ff;      // 156, 0, 255
constexpr quint32 green = 0xff00ff00;       // Qt::green
constexpr quint32 lightGrey = 0xffcecece;   // 206, 206, 206
constexpr quint32 lightYellow = 0xfffff373; // 255, 243, 115
constexpr quint32 cyan = 0xff00ffff;        // Qt::cyan
constexpr quint32 darkGreen = 0xff009000;   // 0, 144, 0
constexpr quint32 white = 0xffffffff;       // Qt::white
constexpr quint32 gray = 0xffa0a0a4;        // Qt::gray (160, 160, 164), not lightGrey
constexpr quint32 black = 0xff000000;       // Qt::black

constexpr quint32 portStateColors[7] = {lightGreen, green, red, lightYellow, violet, cyan, lightGrey};
constexpr quint32 dChannelColors[5] = {white, gray, lightGreen, lightYellow, black};
constexpr quint32 channelStateColors[8] = {lightGreen, green, darkGreen, red, lightYellow, cyan, lightGrey, lightGrey};

constexpr QSize iconSizeTable[7] = {QSize(16, 16), QSize(18, 18), QSize(20, 20), QSize(22, 22),
                                    QSize(24, 24), QSize(28, 28), QSize(32, 32)};

// Entry `index` of a palette of `count` colours; false (and `color` untouched)
// for an index outside it.
bool paletteColor(const quint32 *palette, int count, int index, quint32 *color);
// Entry `index` of iconSizeTable; false (and `size` untouched) outside 0 to 6.
bool iconSizeFor(int index, QSize *size);

} // namespace ColorTable
