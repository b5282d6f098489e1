#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Binds a knob to a parameter for as long as it lives. A value typed into the knob's box goes to
// the parameter as the parameter reads the text, in one gesture, as a host's text entry hands
// it over; taken through the slider's plain value, it would be converted once more and could
// run a float step away from the value typed.
class KnobAttachment
{
public:
    KnobAttachment (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId, juce::Slider& knob)
        : slider (knob)
        , attachment (apvts, parameterId, knob)
    {
        auto& parameter = *apvts.getParameter (parameterId);
        slider.valueFromTextFunction = [&parameter, &boundSlider = slider] (const juce::String& text) {
            const auto typed = parameter.getValueForText (text);
            if (typed != parameter.getValue())
            {
                parameter.beginChangeGesture();
                parameter.setValueNotifyingHost (typed);
                parameter.endChangeGesture();
            }
            // The attachment has moved the slider already, so the slider finds nothing to change.
            return boundSlider.getValue();
        };
    }

    ~KnobAttachment() { slider.valueFromTextFunction = nullptr; }

private:
    juce::Slider& slider;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;
};

// One knob of the editor: a rotary slider with its value box and the label above it. The
// attachment is declared last, so it is destroyed before the slider it binds.
struct KnobRow
{
    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<KnobAttachment> attachment; // empty while unbound
};
