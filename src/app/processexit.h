#pragma once

// The program's own exit().
//
// A library that cannot go on ends the process with exit(). The window system's
// plugin does so on the window thread, from inside its event loop, when the
// connection to the X display breaks (a logout or a shutdown that takes the
// display first, a crashed X server): exit(1), with no event loop left that
// could end the station. The C library's exit() then runs the exit handlers
// and destroys the program's static objects, in an order the station does not
// choose, while its threads still work with them.
//
// This program defines exit() itself and exports it from its dynamic symbol
// table (the link option beside main in src/app/CMakeLists.txt), so that the
// libraries' calls of exit() come here. While a handler is armed, exit() called
// on the thread that armed it runs the handler where the program is still
// whole (nothing destroyed, every thread at work), and then ends the process
// with the code the handler returns: stdio is flushed and no exit handler or
// destructor runs (std::_Exit). On any other thread, in a child that fork()
// made of the process (its thread has the armed thread's name), with no
// handler armed, or once the handler has run, exit() is the C library's. An exit() made while
// the handler runs, on its own thread (an event loop inside it), ends the
// process at once with its own code.
//
// The C library's own calls (the return from main) do not come through here.
namespace ProcessExit {

// Called with the context given to arm() and the status passed to exit();
// returns the process's exit code.
using Handler = int (*)(void *context, int status);

// Arms `handler` for exit() on the calling thread of this process; replaces
// one armed before.
void arm(Handler handler, void *context);
// exit() is the C library's again.
void disarm();
// Whether the libraries' exit() is this program's: the dynamic linker hands out
// this one for the name (the link option took).
bool intercepts();

} // namespace ProcessExit
