#pragma once

#include "TestHelpers.h"
#include "WellenbildmeisterEditor.h"
#include "WellenbildmeisterPlugin.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace editor_testing
{
// The plug-in's real processor with its real editor, built after the test has set up the
// processor.
struct EditorFixture
{
    WellenbildmeisterEditor& openEditor()
    {
        editor = std::make_unique<WellenbildmeisterEditor> (processor);
        return *editor;
    }

    WellenbildmeisterPlugin processor;
    std::unique_ptr<WellenbildmeisterEditor> editor;
};

// A mouse event on a component at a point in its own coordinates, as the framework would
// deliver it from the main mouse.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                                      bool dragged = false,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                      int clicks = 1)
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
             &component,
             &component,
             now,
             downPosition,
             now,
             clicks,
             dragged };
}

// A left click in the middle of a button: mouse down, then mouse up.
inline void click (juce::Button& button)
{
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    auto& component = static_cast<juce::Component&> (button); // the handlers are public there
    component.mouseDown (mouseEventAt (button, centre, centre));
    component.mouseUp (mouseEventAt (button, centre, centre));
}

// The value box of a knob, the label that shows and takes its value.
inline juce::Label& valueBox (juce::Slider& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;
    throw std::runtime_error ("a knob without a value box");
}

// Types into a knob's value box as the user does: open its editor, type, and leave it with
// the text kept, as Return does (the editor posts Return as a message; this is its handling).
inline void typeInto (juce::Slider& knob, const juce::String& text)
{
    auto& box = valueBox (knob);
    box.showEditor();
    if (auto* editor = box.getCurrentTextEditor())
    {
        editor->setText (text, false);
        box.hideEditor (false);
    }
}

// Logs every gesture and value change of the processor's parameters, by parameter ID.
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ParameterRecorder (WellenbildmeisterProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { events.push_back ("set " + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + idOf (index));
    }

    juce::String idOf (int index) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID;
        return juce::String (index);
    }

    WellenbildmeisterProcessor& processor;
    std::vector<juce::String> events;
};
} // namespace editor_testing
