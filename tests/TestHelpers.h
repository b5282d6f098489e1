#pragma once

#include "WellenbildmeisterProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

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

// State bytes that name one parameter with one value, as a host hands a saved state back.
inline juce::MemoryBlock stateHolding (const juce::String& id, double value)
{
    juce::XmlElement state (WellenbildmeisterProcessor::stateType);
    auto* child = state.createNewChildElement ("PARAM");
    child->setAttribute ("id", id);
    child->setAttribute ("value", value);
    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (state, bytes);
    return bytes;
}

// The number a value text stands for, in its parameter's own unit: "1.50 kHz" is 1500.
inline double numberShownBy (const juce::String& text)
{
    return text.getDoubleValue() * (text.endsWith ("kHz") ? 1000.0 : 1.0);
}

// Puts the processor on a mono input and output, as a host with one channel does.
inline bool useMonoLayout (WellenbildmeisterProcessor& processor)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    return processor.setBusesLayout (mono);
}

// Prepares the processor as a host does: the framework learns rate and block size first
// (getSampleRate reads them), then prepareToPlay.
inline void prepareAsHost (WellenbildmeisterProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

// Whether the framework reached an X server.
inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The first line of a test that needs real windows: without an X server the test skips,
// unless the run promised it one (WBM_DISPLAY_PROMISED, set by RunOnVirtualDisplay.sh): then
// the missing display fails it.
#define SKIP_WITHOUT_DISPLAY(why)                                                \
    if (! hasDisplay())                                                          \
    {                                                                            \
        if (std::getenv ("WBM_DISPLAY_PROMISED") != nullptr)                     \
            FAIL() << "a display was promised, but none could be reached; " why; \
        GTEST_SKIP() << why;                                                     \
    }

// Renders a component at its own size, one image pixel per component unit.
inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Keeps a rendered picture beside the test program, for a person to look at.
inline void savePicture (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (fileName);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

} // namespace testing_helpers
