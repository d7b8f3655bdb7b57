#pragma once

class MainWindow;

// What the program's own exit() (ProcessExit, armed by main) does when a
// library calls exit() on the window thread.
namespace StationExit {

// Whether the toolkit's connection to its X display is broken: an exit() that
// comes now is the toolkit's end at the display's loss (a logout or a
// shutdown that ends the X server first, a crash of the X server). False
// where the station shows on no X display.
bool displayLost();

// exit(status) while the window is there. With the display lost, the station
// ends as "Quit" does, without waiting and without entering any event loop
// (the toolkit's loop cannot be returned to): what it received and what the
// operator confirmed is written, what did not go out is named; the process
// ends with 0. Any other exit() is said in the log and keeps its status,
// without the station's quit.
int atExit(MainWindow &window, int status, bool displayLost);

// exit(status) before the window is there. With the display lost, the start
// ends at once as the OK of the box it meets would end it: checks of the
// database file under way are stopped (and waited for a moment, so that their
// views go with them), and the log says why, with the reason of the box that
// showed; the process ends with 1. Any other exit() is said in the log and
// keeps its status.
int atExitWhileStarting(int status, bool displayLost);

} // namespace StationExit
