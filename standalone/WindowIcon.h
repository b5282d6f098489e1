#pragma once

// Gives every window on the desktop the program's icon, which the window manager, task bar
// and window switcher show. The framework sets no window icon on Linux.
void showProgramIconOnWindows();
