#pragma once

#include <functional>

// Whether the program can have a window: DISPLAY is set and names an X server that answers.
// An unset DISPLAY counts as none, although the framework would then try ":0" (on a machine
// shared with a desktop session, someone else's screen). Asks the framework, so call it once
// the framework is initialised.
bool displayCanBeOpened();

// When the X server goes away under the running program (a desktop session that ends, a
// virtual display stopped first), Xlib ends the process at once, right after the framework's
// handler for the broken connection has stopped the message loop: nothing would be stored.
// From this call on the loss calls `quit` instead, from the message loop, which keeps running
// until the program ends through the framework's normal shutdown. Call once the display is
// open.
void keepSessionWhenDisplayIsLost (std::function<void()> quit);

// True once the X server went away under the program.
bool displayWasLost();
