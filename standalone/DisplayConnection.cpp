#include "DisplayConnection.h"

// Lets this file reach the framework's X connection (juce::XWindowSystem); no effect elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <utility>

bool displayCanBeOpened()
{
    const auto* name = std::getenv ("DISPLAY");
#if JUCE_LINUX || JUCE_BSD
    if (name == nullptr || *name == 0)
        return false;
#else
    juce::ignoreUnused (name);
#endif
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
bool lost = false;
std::function<void()> quitAction;

// Xlib calls this after the framework's I/O error handler, in place of exit (1), on the
// thread that found the connection broken: the message thread, the only one that talks to
// X here. The framework's handler has already queued the end of the message loop, so the
// quit runs now, not from the queue; the X calls it and the shutdown make return at once
// from now on, since Xlib has marked the connection dead.
void onDisplayLost (::Display*, void*)
{
    if (std::exchange (lost, true))
        return;

    if (quitAction != nullptr)
        quitAction();
}
} // namespace

void keepSessionWhenDisplayIsLost (std::function<void()> quit)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;

    // The framework loads Xlib at run time rather than linking it; so does this. Xlib before
    // 1.7 has no exit handler and still ends the process.
    juce::DynamicLibrary xlib ("libX11.so.6");
    using SetExitHandler = void (*) (::Display*, XIOErrorExitHandler, void*);
    if (auto* setExitHandler = reinterpret_cast<SetExitHandler> (xlib.getFunction ("XSetIOErrorExitHandler")))
    {
        quitAction = std::move (quit);
        setExitHandler (display, onDisplayLost, nullptr);
    }
}

bool displayWasLost() { return lost; }
#else
// Elsewhere the framework ends the program normally when its desktop session ends.
void keepSessionWhenDisplayIsLost (std::function<void()>) {}
bool displayWasLost() { return false; }
#endif
