#pragma once

class MainWindow;
struct GatewayDesc;

// Helpers of the main window's alarm state that need no member of their own.
namespace AlarmState {

// Gives the device's page in the tab area its state icon: stopped while its
// communication is off, alarm while its active alarm word is not 0, else normal.
// A form that is not a page is left alone.
void setTabStateIcon(MainWindow *window, GatewayDesc *node);

} // namespace AlarmState
