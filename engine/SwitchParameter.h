#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A switch that holds and reports the state it acts on. The framework's switch keeps any
// normalised value a host hands it, so a host that set 0.3 would read 0.3 back while the
// switch is off, and a saved state (which says off) would then not give back what the host
// read. A value that is not a finite number leaves the switch in its default state.
class SwitchParameter : public juce::AudioParameterBool
{
public:
    using AudioParameterBool::AudioParameterBool;

private:
    void setValue (float newValue) override;
};
