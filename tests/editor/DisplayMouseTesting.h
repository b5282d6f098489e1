#pragma once

#include "EqDisplay.h"
#include "TestHelpers.h"

#include <set>
#include <string>
#include <vector>

namespace testing_helpers
{
// Logs what the host would see of every parameter: "+id" begins a gesture, "=id" is a value
// change, "-id" ends a gesture.
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ParameterRecorder (WellenbildmeisterProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { log.push_back ("=" + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override { log.push_back ((starting ? "+" : "-") + idOf (index)); }

    std::string idOf (int index) const
    {
        const auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return parameter->paramID.toStdString();
    }

    // Empty when every value change lies inside an open gesture of its own parameter, no
    // gesture is opened twice or closed unopened, and none is left open; otherwise what went wrong.
    std::string gestureFaults() const
    {
        std::set<std::string> open;
        std::string faults;
        for (const auto& entry : log)
        {
            const auto id = entry.substr (1);
            if (entry[0] == '+' && ! open.insert (id).second)
                faults += "opened twice: " + id + "; ";
            else if (entry[0] == '-' && open.erase (id) == 0)
                faults += "closed unopened: " + id + "; ";
            else if (entry[0] == '=' && open.count (id) == 0)
                faults += "changed outside a gesture: " + id + "; ";
        }
        for (const auto& id : open)
            faults += "left open: " + id + "; ";
        return faults;
    }

    WellenbildmeisterProcessor& processor;
    std::vector<std::string> log;
};

// Hands a display the mouse events that the framework would deliver, in its own coordinates.
struct DisplayMouse
{
    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys modifiers = {}, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 modifiers,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &display,
                 &display,
                 now,
                 position,
                 now,
                 clicks,
                 false };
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

    // As the framework delivers a double click: two presses and releases, then the double click.
    void doubleClick (juce::Point<float> position)
    {
        press (position);
        release (position);
        press (position);
        release (position);
        display.mouseDoubleClick (event (position, {}, 2));
    }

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
    ParameterRecorder recorder { processor };
    DisplayMouse mouse { display };
};

using Log = std::vector<std::string>;

// The log of one complete gesture on each of the given parameters, in order.
inline Log completeGestures (std::initializer_list<std::string> ids)
{
    Log log;
    for (const auto& id : ids)
        for (const char* mark : { "+", "=", "-" })
            log.push_back (mark + id);
    return log;
}
} // namespace testing_helpers
