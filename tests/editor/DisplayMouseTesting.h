#pragma once

#include "EditorFixture.h"
#include "EqDisplay.h"
#include "TestHelpers.h"

#include <set>
#include <string>
#include <vector>

namespace testing_helpers
{
using Log = std::vector<juce::String>;

// Empty when every value change in a recorder's log lies inside an open gesture of its own
// parameter, no gesture is opened twice or closed unopened, and none is left open; otherwise
// what went wrong.
inline std::string gestureFaults (const Log& events)
{
    std::set<juce::String> open;
    std::string faults;
    for (const auto& event : events)
    {
        const auto id = event.fromFirstOccurrenceOf (" ", false, false);
        if (event.startsWith ("begin ") && ! open.insert (id).second)
            faults += "opened twice: " + id.toStdString() + "; ";
        else if (event.startsWith ("end ") && open.erase (id) == 0)
            faults += "closed unopened: " + id.toStdString() + "; ";
        else if (event.startsWith ("set ") && open.count (id) == 0)
            faults += "changed outside a gesture: " + id.toStdString() + "; ";
    }
    for (const auto& id : open)
        faults += "left open: " + id.toStdString() + "; ";
    return faults;
}

// Hands a display the mouse events that the framework would deliver, in its own coordinates.
struct DisplayMouse
{
    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys modifiers = {}, int clicks = 1)
    {
        return editor_testing::mouseEventAt (display, position, position, false, modifiers, clicks);
    }

    void move (juce::Point<float> position) { display.mouseMove (event (position)); }

    void press (juce::Point<float> position, int extraModifiers = 0, int button = juce::ModifierKeys::leftButtonModifier)
    {
        display.mouseDown (event (position, juce::ModifierKeys (button | extraModifiers)));
    }

    void dragTo (juce::Point<float> position, int extraModifiers = 0)
    {
        display.mouseDrag (event (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraModifiers)));
    }

    void release (juce::Point<float> position) { display.mouseUp (event (position)); }

    // As the framework delivers quick clicks on one spot: each press and release carries the
    // count so far, and from the second click on each release is followed by mouseDoubleClick.
    void clicks (juce::Point<float> position, int count, int button = juce::ModifierKeys::leftButtonModifier)
    {
        for (int click = 1; click <= count; ++click)
        {
            display.mouseDown (event (position, juce::ModifierKeys (button), click));
            display.mouseUp (event (position, {}, click));
            if (click >= 2)
                display.mouseDoubleClick (event (position, {}, click));
        }
    }

    void doubleClick (juce::Point<float> position) { clicks (position, 2); }

    void wheel (juce::Point<float> position, float deltaY, bool reversed = false, int modifiers = 0)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        details.isReversed = reversed;
        display.mouseWheelMove (event (position, juce::ModifierKeys (modifiers)), details);
    }

    EqDisplay& display;
};

// The display at the editor's layout size (plot 1026 x 370), with a recorder on every parameter.
struct MouseFixture
{
    MouseFixture() { display.setSize (1068, 392); }

    float value (int band, const char* field) { return getPlain (processor, bandParamId (band, field)); }

    WellenbildmeisterProcessor processor;
    EqDisplay display { processor };
    editor_testing::ParameterRecorder recorder { processor };
    DisplayMouse mouse { display };
};

// The log of one complete gesture on each of the given parameters, in order.
inline Log completeGestures (std::initializer_list<juce::String> ids)
{
    Log log;
    for (const auto& id : ids)
        for (const char* step : { "begin ", "set ", "end " })
            log.push_back (step + id);
    return log;
}
} // namespace testing_helpers
