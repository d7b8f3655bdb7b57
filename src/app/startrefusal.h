#pragma once

// The refusals of the start that main meets before any window of the station
// exists.
namespace StartRefusal {

// No system tray on the display: the station does not start. Says why in the
// log first, then shows the box "Systray"; returns once the box is answered,
// and the caller ends the start (exit code 1). A signal or the display's loss at the
// box ends the start there (answerBoxesWithOk, StationExit), with the reason
// set by setStartEnding.
void noSystemTray();

} // namespace StartRefusal
