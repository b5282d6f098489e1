#pragma once

#include "WellenbildmeisterProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in window. It is laid out in a fixed 1100 x 760 design space and scales with
// the window's width.
class WellenbildmeisterEditor : public juce::AudioProcessorEditor
{
public:
    explicit WellenbildmeisterEditor (WellenbildmeisterProcessor& processorToEdit);
    ~WellenbildmeisterEditor() override;

    void paint (juce::Graphics& g) override;

    static constexpr int designWidth = 1100;
    static constexpr int designHeight = 760;

private:
    WellenbildmeisterProcessor& eqProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WellenbildmeisterEditor)
};
