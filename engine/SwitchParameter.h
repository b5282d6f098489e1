#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A switch that holds and reports the state it acts on: 0 (off) or 1 (on), whatever
// normalised value a host hands it, so that what a host reads back and what a state saves is
// what runs. A value that is not a finite number leaves the switch in its default state. Hosts
// and the editor see it as the framework's own switch: a boolean of two steps, shown as "On"
// and "Off".
class SwitchParameter : public juce::RangedAudioParameter
{
public:
    SwitchParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultOn);

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    // "On" or "Off", the other words the framework reads for a switch, or a number (anything
    // but 0 is on), in any case; text that names neither leaves the switch as it is.
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    const float defaultState;
    std::atomic<float> state;
};
