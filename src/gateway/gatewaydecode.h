#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "gateway/colortable.h"

// How a gateway's answers read: lamp colours (as 0xAARRGGBB), the failed
// decisions, and the value texts of the "Device Parameters" page. Window-less, so
// the form only applies what this decides.
namespace GatewayDecode {

// The two E1 lamp colours that are not in the station's colour table; the
// palettes themselves are ColorTable's.
constexpr quint32 E1Reset = 0xff940000; // 148, 0, 0
constexpr quint32 E1Alarm = 0xffff6163; // 255, 97, 99 (AIS, AIS16, RAI)

// An E1 stream's states as the gateway reports them, in its answers and traps.
enum E1State {
    E1Undefined = 0,
    E1Unused = 1,
    E1ResetState = 2,
    E1Normal = 10,
    E1Loss = 11,
    E1Ais = 12,
    E1Ais16 = 13,
    E1Rai = 14,
};
// A D channel's states (0 to 4), likewise.
enum DChannelState { DChannelUndefined, DChannelUnused, DChannelUp, DChannelDown, DChannelReset };

// Colour of an E1 stream lamp; false (colour unchanged) for an undefined state.
bool e1StateColor(int state, quint32 *color);
// A stream counts as working only when not used or normal.
inline bool e1Failed(int state) { return state != E1Unused && state != E1Normal; }
// A D channel counts as working only when not used or up.
inline bool dChannelFailed(int state) { return state != DChannelUnused && state != DChannelUp; }

// Palette lookups; false when the state lies outside the palette.
bool timeslotColor(int state, quint32 *color);
bool dChannelColor(int state, quint32 *color);
bool sipChannelColor(int state, quint32 *color);

// What a value field shows while the device has sent no value for it (before
// its first answer, after an answer without a value, while it is lost): "- ",
// never a value it did not send, nor an empty field (which a screen reader
// would read as the title of the group around it).
QString noValue();

// The value fields of the "Device Parameters" page that show what the device
// sent (its address and description come from the node): each by object name.
const QList<const char *> &valueFields();

// Up time in hundredths of a second as " 2 day 13:05:09" or "  0:59:59": the
// whole TimeTicks value (up to 4294967295, 497 days). -1 is no value (noValue);
// another negative number is a TimeTicks value a device sent as an INTEGER,
// which wrapped past 2^31.
QString uptimeText(qint64 hundredths);
// The bytes of an OCTET STRING as "00:00:5e:00:53:0a", each byte that came and
// no more; noValue for an empty one.
QString macText(const QString &latin1);

// What an integer answer does to one value label of the "Device Parameters" page.
struct LabelUpdate
{
    enum Action { None, SetText, Enable, Disable };
    Action action = None;
    const char *label = nullptr; // object name of the value label
    const char *title = nullptr; // object name of its title (Enable/Disable only)
    QString text;
};

// Decodes the answer `value` (-1 = absent) to request `code`: an INTEGER, or an
// unsigned value (Counter32, Gauge32, TimeTicks) whole, 0 to 4294967295. An
// absent value shows noValue in its field (a media core's row is disabled).
// `memoryUnit` is the unit written after memory values; code 25 updates it, and
// empties it when absent: memory values in an unknown unit show noValue.
LabelUpdate labelAnswer(int code, qint64 value, QString *memoryUnit);

} // namespace GatewayDecode
