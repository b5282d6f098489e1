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

// In place of the framework's handler, which stops the message loop at once: the quit then
// runs from the loop like any other quit request, so that open dialogs are closed before the
// shutdown deletes what they show. Called on the message thread, the only one that talks to
// X here.
int onConnectionBroken (::Display*)
{
    if (! std::exchange (lost, true))
        juce::MessageManager::callAsync (quitAction);
    return 0;
}

// Called by Xlib after the handler above in place of exit (1). Returning lets the program run
// on to its normal end: Xlib has marked the connection dead, so every later X call on it
// returns at once.
void keepRunning (::Display*, void*) {}
} // namespace

void keepSessionWhenDisplayIsLost (std::function<void()> quit)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;

    // The framework loads Xlib at run time rather than linking it; so does this. Xlib before
    // 1.7 has no exit handler: there the framework's handling stays.
    juce::DynamicLibrary xlib ("libX11.so.6");
    using SetExitHandler = void (*) (::Display*, XIOErrorExitHandler, void*);
    auto* setExitHandler = reinterpret_cast<SetExitHandler> (xlib.getFunction ("XSetIOErrorExitHandler"));
    if (setExitHandler == nullptr)
        return;

    quitAction = std::move (quit);
    setExitHandler (display, keepRunning, nullptr);
    juce::X11Symbols::getInstance()->xSetIOErrorHandler (onConnectionBroken);
}

bool displayWasLost() { return lost; }
#else
// Elsewhere the framework ends the program normally when its desktop session ends.
void keepSessionWhenDisplayIsLost (std::function<void()>) {}
bool displayWasLost() { return false; }
#endif
