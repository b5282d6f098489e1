#pragma once

#include <juce_events/juce_events.h>

// Hands the window system's events that already wait in the X client library's queue to the
// framework's own event handler, a few dozen times a second while an editor is open.
//
// The framework's Linux event loop (standalone and in a host alike) reads X events only when
// the X connection becomes readable. But other X calls on the message thread (asking for
// the pointer position, waiting for a finished shared-memory paint) read whatever the server
// has sent meanwhile into that queue, and the connection is then no longer readable: an
// expose that arrived that way waited for the next bytes from the server, often the next
// pointer move, and the uncovered part of the window stayed unpainted until then.
//
// On other systems this does nothing.
class QueuedWindowEvents : private juce::Timer
{
public:
    QueuedWindowEvents();
    ~QueuedWindowEvents() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (QueuedWindowEvents)
};
