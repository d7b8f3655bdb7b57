#pragma once

// The station's event codes, the index of the event-type table (EventTable):
// what the device forms put into their current event, what the event sink
// stores in "logdata" and what the history reads back. Codes that come in a
// run (a state per code) are named by the run's first code; the others follow
// it in the order of the states.
namespace EventCode {

enum : int {
    E1PortFailed = 0,
    E1PortRestored = 1,
    DChannelFailed = 2,
    DChannelRestored = 3,
    EthernetPortFailed = 4,
    EthernetPortRestored = 5,
    ConnectionLost = 6,
    ConnectionRestored = 7,
    // E1 interface state traps, Undefined to Unknow (8 to 16).
    E1StateTrap = 8,
    // D channel state traps, Undefined to Reset (17 to 21).
    DChannelStateTrap = 17,
    // ac0, ac1, extTemp, intTemp above their threshold (22 to 25).
    TemperatureTrap = 22,
    // The program's exit traps, sigint to unknow (26 to 36).
    ProgramExitTrap = 26,
    // Media processor #0 disable, enable, #1 disable, enable, unknown (37 to 41).
    MediaProcessorTrap = 37,
    // Loop states inactive, normal, alarm, fire, flooding, damaged, undefined
    // (42 to 48).
    LoopState = 42,
    HumidityInactive = 49,
    HumidityAlarm = 50,
    HumidityNormal = 51,
    TemperatureInactive = 52,
    TemperatureAlarm = 53,
    TemperatureNormal = 54,
    BatteryNormal = 55,
    BatteryAlarm = 56,
    // 220 V input states norm, alarm, inactive (57 to 59).
    Input220State = 57,
    HumidityThresholdTrap = 60,
    TemperatureThresholdTrap = 61,
    BatteryThresholdTrap = 62,
    // 220 V input traps: disconnected, on, off (63 to 65).
    Input220Trap = 63,
    // Loop condition traps: disconnected, norm, alarm, fire, flooding, damage
    // (66 to 71).
    LoopTrap = 66,
    StopCommunication = 72,
    RestoreCommunication = 73,
    LoopBypassOn = 74,
    LoopBypassOff = 75,
    // Never stored: the live log only.
    TypeMismatch = 76,
    CtsInactive = 77,
    CtsAlarm = 78,
    CtsNormal = 79,
    FreeMemoryTrap = 80,
    E1LoadTrap = 81,
    SipLoadTrap = 82,
    ColdStart = 83,
    WarmStart = 84,
    LinkDown = 85,
    LinkUp = 86,
    UnknownTrap = 87,
    CtsThresholdTrap = 88,
    Count = 89
};

} // namespace EventCode
