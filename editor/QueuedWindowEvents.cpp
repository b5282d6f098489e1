// The framework declares its X11 classes only where this is set before its first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "QueuedWindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

QueuedWindowEvents::QueuedWindowEvents()
{
#if JUCE_LINUX
    // The longest an event waits in the queue; well under what a person notices.
    startTimer (20);
#endif
}

QueuedWindowEvents::~QueuedWindowEvents() = default;

void QueuedWindowEvents::timerCallback()
{
#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    int waiting = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        waiting = x11->xEventsQueued (display, QueuedAlready); // looks at the queue only, reads nothing
    }
    // The same handler that runs when the connection becomes readable: it takes every
    // queued event, and whatever else has arrived, and dispatches them.
    if (waiting > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (display));
#endif
}
