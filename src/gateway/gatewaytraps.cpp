/*
 * Turns one enterprise-specific gateway trap into an event: a code, an optional channel,
 * translated text, and for E1 and D-channel traps a failure edge on one port. decode() picks the
 * case by the specific-trap number. The last INTEGER value picks the state, and the first value
 * less one gives the port. applyEdge() then folds such an edge into a per-port bit mask and the
 * alarm words, reporting whether the state really changed. The lookup tables keep, for each known
 * value, its event code and the name that is passed to translation.
 */
#include "gateway/gatewaytraps.h"

#include <QCoreApplication>

#include "gateway/gatewaydecode.h"

namespace GatewayTraps {

namespace {
// Wordings that begin with " - " and the names "LOSS", "Disable" and "Enable" are
// translated in the general context, every other name and wording in the
// context of the gateway base. Each text is marked with its context where it is
// written, so that the translation tools file it there.
QString trGeneral(const char *text) { return QCoreApplication::translate("QObject", text); }
QString trGw(const char *text) { return QCoreApplication::translate("GatewayBaseFunc", text); }

// The general flag picks the translation context for the name; only the LOSS entry is set.
struct E1State { int value; const char *name; int code; bool general; };
const E1State kE1States[] = {
    {GatewayDecode::E1Undefined, QT_TRANSLATE_NOOP("GatewayBaseFunc", "undefined"), EventCode::E1StateTrap, false},
    {GatewayDecode::E1Unused, QT_TRANSLATE_NOOP("GatewayBaseFunc", "unused"), EventCode::E1StateTrap + 1, false},
    {GatewayDecode::E1ResetState, QT_TRANSLATE_NOOP("GatewayBaseFunc", "reset"), EventCode::E1StateTrap + 2, false},
    {GatewayDecode::E1Normal, QT_TRANSLATE_NOOP("GatewayBaseFunc", "normal"), EventCode::E1StateTrap + 3, false},
    {GatewayDecode::E1Loss, QT_TRANSLATE_NOOP("QObject", "LOSS"), EventCode::E1StateTrap + 4, true},
    {GatewayDecode::E1Ais, QT_TRANSLATE_NOOP("GatewayBaseFunc", "aiss"), EventCode::E1StateTrap + 5, false},
    {GatewayDecode::E1Ais16, QT_TRANSLATE_NOOP("GatewayBaseFunc", "ais16s"), EventCode::E1StateTrap + 6, false},
    {GatewayDecode::E1Rai, QT_TRANSLATE_NOOP("GatewayBaseFunc", "rais"), EventCode::E1StateTrap + 7, false}};

struct ExitCause { int value; const char *name; int code; };
const ExitCause kExitCauses[] = {
    {2, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(sigint)"), EventCode::ProgramExitTrap},
    {7, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(sigbus)"), EventCode::ProgramExitTrap + 1},
    {11, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(sigsegv)"), EventCode::ProgramExitTrap + 2},
    {13, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(sigpipe)"), EventCode::ProgramExitTrap + 3},
    {15, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(sigterm)"), EventCode::ProgramExitTrap + 4},
    {700, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(esCmdReboot)"), EventCode::ProgramExitTrap + 5},
    {701, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(esCmdExit)"), EventCode::ProgramExitTrap + 6},
    {702, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(esCsProg)"), EventCode::ProgramExitTrap + 7},
    {703, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(esCsKern)"), EventCode::ProgramExitTrap + 8},
    {800, QT_TRANSLATE_NOOP("GatewayBaseFunc", "(esSocketErr)"), EventCode::ProgramExitTrap + 9}};

const char *const kDChannelStates[] = {
    QT_TRANSLATE_NOOP("GatewayBaseFunc", "Undefined"), QT_TRANSLATE_NOOP("GatewayBaseFunc", "Unused"),
    QT_TRANSLATE_NOOP("GatewayBaseFunc", "Up"), QT_TRANSLATE_NOOP("GatewayBaseFunc", "Down"),
    QT_TRANSLATE_NOOP("GatewayBaseFunc", "Reset")};
const char *const kSensors[] = {
    QT_TRANSLATE_NOOP("GatewayBaseFunc", "ac0"), QT_TRANSLATE_NOOP("GatewayBaseFunc", "ac1"),
    QT_TRANSLATE_NOOP("GatewayBaseFunc", "extTemp"), QT_TRANSLATE_NOOP("GatewayBaseFunc", "intTemp")};
} // namespace

TrapEvent decode(int specificTrap, int firstValue, int lastValue)
{
    TrapEvent ev;
    // F - 1, wrapping at the lowest integer (a device may send any value).
    const int portNumber = int(quint32(firstValue) - 1u);
    // Cast to unsigned so a negative trap number falls to the default case.
    switch (static_cast<unsigned>(specificTrap)) {
    case ProgramExit: {
        ev.code = EventCode::ProgramExitTrap + 10; // the unknown cause
        QString cause = trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", "(unknow)"));
        // Exit causes are distinct, so at most one entry matches; no match keeps code +10 and the
        // unknown wording.
        for (const ExitCause &c : kExitCauses) {
            if (c.value == lastValue) {
                ev.code = c.code;
                cause = trGw(c.name);
            }
        }
        ev.text = QStringLiteral("Trap: ") + trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", "exit of the program ")) + cause;
        break;
    }
    case MediaProcessorStatus:
        // The processor number is L/2 and odd values mean enabled: L = 3 gives processor 1,
        // Enable, code +3.
        if (lastValue >= 0 && lastValue <= 3) {
            ev.code = EventCode::MediaProcessorTrap + lastValue;
            ev.text = QStringLiteral("Trap: ") + trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", "Media processor #%1 status: ")).arg(lastValue / 2)
                      + ((lastValue % 2) ? trGeneral(QT_TRANSLATE_NOOP("QObject", "Enable")) : trGeneral(QT_TRANSLATE_NOOP("QObject", "Disable")));
        } else {
            ev.code = EventCode::MediaProcessorTrap + 4; // an unknown status
            ev.text = QStringLiteral("Trap: ") + trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", "Media processor status: Unknow"));
        }
        break;
    case E1Status: {
        ev.code = EventCode::E1StateTrap + 8; // an unknown state
        QString name = trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", "unknow"));
        for (const E1State &s : kE1States) {
            if (s.value == lastValue) {
                ev.code = s.code;
                // A name marked general is translated in the general context, the rest in the
                // gateway base.
                name = s.general ? trGeneral(s.name) : trGw(s.name);
            }
        }
        ev.channel = portNumber;
        ev.text = trGeneral(QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface # ")) + QString::number(portNumber)
                  + QStringLiteral(": ") + name;
        ev.edge = TrapEvent::E1Port;
        // Only the low eight bits are kept, so port 255 (F = 0) later fails applyEdge's range
        // check and changes nothing.
        ev.port = static_cast<quint8>(portNumber);
        ev.failed = GatewayDecode::e1Failed(lastValue);
        break;
    }
    case DChannelStatus: {
        // A state outside the table has no event of its own; it is reported as an
        // unrecognised trap, but still decides the channel's failure edge.
        const bool known = lastValue >= 0 && lastValue <= 4;
        // Known states 0 to 4 index kDChannelStates, which has five entries, so the array is never
        // read outside its bounds.
        ev.code = known ? EventCode::DChannelStateTrap + lastValue : EventCode::UnknownTrap;
        ev.channel = portNumber;
        ev.text = trGeneral(QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the D channel #")) + QString::number(portNumber)
                  + QStringLiteral(": ") + (known ? trGw(kDChannelStates[lastValue]) : trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", "unknow")));
        ev.edge = TrapEvent::DChannel;
        ev.port = static_cast<quint8>(portNumber);
        ev.failed = GatewayDecode::dChannelFailed(lastValue);
        break;
    }
    case FreeMemoryLow:
        ev.code = EventCode::FreeMemoryTrap;
        ev.text = trGeneral(QT_TRANSLATE_NOOP("QObject", " - Trap: Ammount of free memory is < threshold."));
        break;
    case TemperatureCrossed: {
        // An unknown sensor index would otherwise borrow the code of another event.
        const bool known = lastValue >= 0 && lastValue <= 3;
        // Four sensors, indexes 0 to 3, match kSensors.
        ev.code = known ? EventCode::TemperatureTrap + lastValue : EventCode::UnknownTrap;
        ev.text = trGeneral(QT_TRANSLATE_NOOP("QObject", " - Trap: Crossing the temperature threshold: "))
                  + (known ? trGw(kSensors[lastValue]) : trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", "unknow")));
        break;
    }
    case E1LoadExceeded:
        ev.code = EventCode::E1LoadTrap;
        // The channel here is L as sent, not F - 1.
        ev.channel = lastValue;
        ev.text = QStringLiteral("Trap: ") + trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", "Load on the #%1 E1 channel exceeded the threshold.")).arg(lastValue);
        break;
    case SipLoadExceeded:
        ev.code = EventCode::SipLoadTrap;
        ev.text = QStringLiteral("Trap: ") + trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", " The load on the SIP channels has exceeded the threshold."));
        break;
    default:
        ev.code = EventCode::UnknownTrap;
        ev.text = QStringLiteral("Trap: ") + trGw(QT_TRANSLATE_NOOP("GatewayBaseFunc", " unknow. "));
        break;
    }
    return ev;
}

EdgeResult applyEdge(quint16 *mask, int alarmBit, quint8 port, bool failed, int *alarmFlags, int *notifyFlags)
{
    // Ports above 15 have no bit in the 16-bit mask and are ignored.
    if (port > 15)
        return NoChange;
    const quint16 bit = quint16(1u << port);
    // Only a change counts: a failure on a port whose bit is already set returns NoChange, so a
    // repeated report raises no second alarm.
    if (failed && !(*mask & bit)) {
        *mask |= bit;
        *alarmFlags |= alarmBit;
        *notifyFlags |= alarmBit;
        return FailureEdge;
    }
    if (!failed && (*mask & bit)) {
        *mask &= quint16(~bit);
        // The active alarm clears only when every port has recovered. For mask 0x0005, port 2
        // recovering leaves 0x0001 and the alarm on; port 0 then clears it. The notify word is
        // never cleared here.
        if (*mask == 0)
            *alarmFlags &= ~alarmBit;
        return RecoveryEdge;
    }
    return NoChange;
}

} // namespace GatewayTraps
