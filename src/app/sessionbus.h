#pragma once

// The user's session bus as the station may use it: one that runs already,
// never one started for the station.
namespace SessionBus {

// Whether this session offers a bus: an address in DBUS_SESSION_BUS_ADDRESS
// (other than the one holdBackAutolaunch() sets) or the user's bus socket
// $XDG_RUNTIME_DIR/bus.
bool offered();

// Where no bus is offered, any first use of the session bus in this process
// (the toolkit's tray and accessibility, a keyring library) would start one
// through the X display (dbus-launch --autolaunch), and that bus would outlive
// the station. This points DBUS_SESSION_BUS_ADDRESS at an address where nothing
// listens, so that every use fails at once instead; processes the station
// starts inherit it. To be called before the application object exists. True
// when it set the address.
bool holdBackAutolaunch();

} // namespace SessionBus
