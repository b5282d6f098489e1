#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One knob of the editor: a rotary slider with its value box and the label above it. The
// attachment is declared last, so it is destroyed before the slider it binds.
struct KnobRow
{
    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment; // empty while unbound
};
