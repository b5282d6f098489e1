#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP (a desktop session that ends, `kill` or a service manager
// stopping the program, Ctrl+C, a terminal that is closed) call `quit` on the message thread,
// which stores the equaliser's state exactly as the window's close button does and ends the
// program normally. Call on the message thread once the framework is initialised; later
// signals wait in a pipe until the message loop runs.
void handleQuitSignals (std::function<void()> quit);
