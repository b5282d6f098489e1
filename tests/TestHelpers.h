#pragma once

#include "WellenbildmeisterProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

namespace testing_helpers
{
// Sets a parameter to a plain value as a host or the editor would (notifying listeners).
inline void setPlain (WellenbildmeisterProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float getPlain (WellenbildmeisterProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// A band in use with the given fields; everything else stays as it is.
inline void useBand (WellenbildmeisterProcessor& processor, int band, FilterType type, float freq, float gain = 0.0f, float q = 0.70710678f)
{
    setPlain (processor, bandParamId (band, "used"), 1.0f);
    setPlain (processor, bandParamId (band, "type"), (float) type);
    setPlain (processor, bandParamId (band, "freq"), freq);
    setPlain (processor, bandParamId (band, "gain"), gain);
    setPlain (processor, bandParamId (band, "q"), q);
}

inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
    return buffer;
}

inline float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    return buffer.getRMSLevel (channel, start, length);
}
} // namespace testing_helpers
