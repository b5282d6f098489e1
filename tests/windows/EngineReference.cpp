// Writes the reference case for the Windows VST3 module: the input and what the Linux
// engine makes of it (see ReferenceCase.h). Usage: WellenbildmeisterEngineReference <file>

#include "ReferenceCase.h"
#include "WellenbildmeisterProcessor.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace reference_case;

juce::AudioBuffer<float> makeInput()
{
    // A 1 kHz tone that steps up halfway, so the dynamic band both acts and releases, over noise.
    juce::AudioBuffer<float> input (numChannels, numSamples);
    juce::Random random (20240611);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto level = i < numSamples / 2 ? 0.05f : 0.4f;
            const auto tone = level * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate + ch);
            input.setSample (ch, i, tone + 0.1f * (random.nextFloat() - 0.5f));
        }
    return input;
}

juce::AudioBuffer<float> process (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, blockSize);
        processor.processBlock (block, midi);
    }
    return output;
}

void setParameters (WellenbildmeisterProcessor& processor)
{
    for (const auto& setting : settings)
        processor.apvts.getParameter (setting.id)->setValueNotifyingHost (setting.normalised);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <reference file>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto input = makeInput();

    // As a host does it: prepare, then send the parameter values with the first block.
    WellenbildmeisterProcessor set;
    set.prepareToPlay (sampleRate, blockSize);
    setParameters (set);
    const auto setOutput = process (set, input);

    // A new instance restores the first one's state before it is prepared.
    juce::MemoryBlock state;
    set.getStateInformation (state);
    WellenbildmeisterProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    restored.prepareToPlay (sampleRate, blockSize);
    const auto restoredOutput = process (restored, input);

    juce::FileOutputStream file { juce::File (juce::String (argv[1])) };
    file.setPosition (0);
    file.truncate();
    const FileHeader header;
    file.write (&header, sizeof (header));
    for (const auto* signal : { &input, &setOutput, &restoredOutput })
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                file.writeFloat (signal->getSample (ch, i));

    return file.getStatus().wasOk() ? 0 : 1;
}
