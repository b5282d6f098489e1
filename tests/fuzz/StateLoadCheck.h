#pragma once

#include "WellenbildmeisterProcessor.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

// Loads state bytes into a fresh processor the way a host would, then looks for the faults
// that hostile state must never cause: a value that does not run as saved, a value that is
// not a finite number, a state that does not survive its own save, or audio that is not
// finite. Shared by the fuzzer and by the test suite that replays its cases.
namespace state_load_check
{
inline juce::String idOf (juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
}

// Empty when every parameter value a saved state holds is a finite number, as a value that is
// not runs as the parameter's default and is saved so; otherwise the first that is not, as
// saved. Elements that name no parameter are the state's own business and pass through as
// they were loaded.
inline std::string valueNotFiniteIn (const juce::MemoryBlock& saved, WellenbildmeisterProcessor& processor)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (xml == nullptr)
        return "the saved state does not parse";

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        if (processor.apvts.getParameter (id) != nullptr && child->hasAttribute ("value")
            && ! std::isfinite (child->getStringAttribute ("value").getDoubleValue()))
            return ("the saved state holds " + id + " = " + child->getStringAttribute ("value")).toStdString();
    }
    return {};
}

// Empty when the saved state names every parameter once with the value it runs with.
inline std::string compareSaveWithRunningValues (WellenbildmeisterProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (auto fault = valueNotFiniteIn (saved, processor); ! fault.empty())
        return fault;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    std::map<juce::String, int> count;
    std::map<juce::String, juce::String> savedValue;
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        ++count[id];
        savedValue[id] = child->getStringAttribute ("value");
    }

    for (auto* parameter : processor.getParameters())
    {
        const auto id = idOf (parameter);
        const auto running = processor.apvts.getRawParameterValue (id)->load();
        if (! std::isfinite (running))
            return (id + " runs with " + juce::String (running)).toStdString();
        if (count[id] != 1)
            return (id + " is saved " + juce::String (count[id]) + " times").toStdString();

        const auto savedAs = (float) savedValue[id].getDoubleValue();
        if (savedAs != running)
            return (id + " runs at " + juce::String (running, 9) + " but is saved as " + savedValue[id]).toStdString();
    }
    return {};
}

// Empty when every sample of a few blocks, stereo and mono, comes out finite.
inline std::string processAFewBlocks (WellenbildmeisterProcessor& processor)
{
    constexpr int blockSize = 128;
    juce::AudioBuffer<float> stereo (2, blockSize), mono (1, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int block = 0; block < 6; ++block)
    {
        auto& buffer = block == 4 ? mono : stereo;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * blockSize + i)) + 0.25f * (random.nextFloat() - 0.5f));

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return "block " + std::to_string (block) + " channel " + std::to_string (ch) + " sample "
                           + std::to_string (i) + " is not finite";
    }
    return {};
}

// Empty when nothing is wrong; otherwise what went wrong.
inline std::string check (const std::uint8_t* data, std::size_t size)
{
    WellenbildmeisterProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    processor.setStateInformation (data, (int) std::min (size, (std::size_t) 1 << 30));

    if (auto fault = compareSaveWithRunningValues (processor); ! fault.empty())
        return "after loading: " + fault;

    // The saved state loads again to the same values, and saves as the same bytes. It names
    // every parameter, so what the reloading processor held before does not matter, and one
    // processor serves every check (never destroyed: the framework may be shut down before
    // static objects go).
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    static auto& reloaded = *new WellenbildmeisterProcessor();
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    for (auto* parameter : processor.getParameters())
    {
        const auto id = idOf (parameter);
        const auto before = processor.apvts.getRawParameterValue (id)->load();
        const auto again = reloaded.apvts.getRawParameterValue (id)->load();
        if (again != before)
            return ("after saving and loading again: " + id + " runs at " + juce::String (again, 9) + " instead of "
                    + juce::String (before, 9))
                .toStdString();
    }

    juce::MemoryBlock savedAgain;
    reloaded.getStateInformation (savedAgain);
    if (savedAgain != saved)
        return "a saved state does not save as the same bytes after loading it";

    return processAFewBlocks (processor);
}
} // namespace state_load_check
