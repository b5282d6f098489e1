// The plug-in driven from three threads at once, as hosts drive it: the audio thread processes
// blocks while automating parameters, one of the host's own threads restores and saves state
// and converts values to and from text, and the message thread runs the editor with the
// framework's timers. Built with ThreadSanitizer (scripts/tsan.sh), any data race fails the
// run; in the other builds it checks that the threads end and leave a state that restores.
//
// The run is bounded by work, not by time: each thread does at least its share and goes on
// until the other two have done theirs.

#include "editor/DisplayMouseTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // the framework's own message pump
}

using namespace testing_helpers;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int audioBlocksShare = 2000;
constexpr int hostRoundsShare = 48;
constexpr std::chrono::milliseconds hostPause { 60 };
constexpr int editorActionsShare = 160;

// The state of a processor set up by the given function.
template <typename Setup>
std::unique_ptr<juce::XmlElement> stateOf (Setup&& setup)
{
    WellenbildmeisterProcessor processor;
    setup (processor);
    return processor.apvts.copyState().createXml();
}

juce::MemoryBlock bytesOf (const juce::XmlElement& state)
{
    juce::MemoryBlock bytes;
    WellenbildmeisterProcessor::copyXmlToBinary (state, bytes);
    return bytes;
}

void setValue (juce::XmlElement& state, const juce::String& id, const juce::String& value)
{
    if (auto* child = state.getChildByAttribute ("id", id))
        child->setAttribute ("value", value);
}

// The states the host restores in turn: the defaults; a session with bands in use; one whose
// values are not all on the parameters' steps, so that restoring it settles them; and one
// that names only some parameters, so that the others keep their values.
std::vector<juce::MemoryBlock> statesToRestore()
{
    std::vector<juce::MemoryBlock> states;
    states.push_back (bytesOf (*stateOf ([] (WellenbildmeisterProcessor&) {})));
    states.push_back (bytesOf (*stateOf ([] (WellenbildmeisterProcessor& p) {
        useBand (p, 0, FilterType::lowShelf, 120.0f, 4.0f);
        useBand (p, 2, FilterType::bell, 2500.0f, -6.0f, 2.0f);
        setPlain (p, "b3_range", -9.0f);
        useBand (p, 5, FilterType::highCut, 9000.0f);
        setPlain (p, "analyzer", (float) AnalyserMode::pre);
    })));

    auto offSteps = stateOf ([] (WellenbildmeisterProcessor& p) { useBand (p, 1, FilterType::bell, 700.0f, 3.0f); });
    setValue (*offSteps, "b2_freq", "700.123456789");
    setValue (*offSteps, "b2_gain", "3.04999");
    setValue (*offSteps, "b2_slope", "2.5");
    states.push_back (bytesOf (*offSteps));

    juce::XmlElement partial (WellenbildmeisterProcessor::stateType);
    for (const auto& [field, value] : { std::pair { "used", "1" }, { "type", "1" }, { "freq", "4000" }, { "gain", "-2" } })
    {
        auto* child = partial.createNewChildElement ("PARAM");
        child->setAttribute ("id", bandParamId (6, field));
        child->setAttribute ("value", value);
    }
    states.push_back (bytesOf (partial));
    return states;
}

// Counts the threads that have done their share, so that all three overlap to the end.
struct Progress
{
    void shareDone() { ++threadsWithShareDone; }
    bool allSharesDone() const { return threadsWithShareDone == 3; }

    std::atomic<int> threadsWithShareDone { 0 };
};

// The audio thread: blocks of noise, with a few parameters automated between blocks as a
// host's automation lanes set them, each at its own pace.
int runAudio (WellenbildmeisterProcessor& processor, Progress& progress)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    auto* frequency = processor.apvts.getParameter ("b3_freq");
    auto* gain = processor.apvts.getParameter ("b3_gain");
    auto* output = processor.apvts.getParameter ("output");
    auto* active = processor.apvts.getParameter ("b1_on");

    int block = 0;
    for (; block < audioBlocksShare || ! progress.allSharesDone(); ++block)
    {
        const auto phase = (float) (block % 6400) / 6400.0f;
        if (block % 128 == 0)
            frequency->setValueNotifyingHost (phase);
        if (block % 128 == 64)
            gain->setValueNotifyingHost (1.0f - phase);
        if (block % 512 == 32)
            output->setValueNotifyingHost (0.4f + 0.2f * phase);
        if (block % 1600 == 96)
            active->setValueNotifyingHost (block % 3200 == 96 ? 1.0f : 0.0f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);
        processor.processBlock (buffer, midi);

        if (block + 1 == audioBlocksShare)
            progress.shareDone();
    }
    return block;
}

// The host's own thread: restores a state, shows and takes every parameter's value as text,
// as a host's generic parameter view does after a restore, and saves the state. After each
// restore it leaves the plug-in alone for a moment, as hosts do: the framework writes changed
// values into the restored state on the message thread every 20 ms, and the pause lets that
// happen a few times while nothing else on this thread orders it.
int runHost (WellenbildmeisterProcessor& processor, const std::vector<juce::MemoryBlock>& states, Progress& progress)
{
    const auto& parameters = processor.getParameters();
    juce::MemoryBlock saved;

    int round = 0;
    for (; round < hostRoundsShare || ! progress.allSharesDone(); ++round)
    {
        const auto& state = states[(size_t) round % states.size()];
        processor.setStateInformation (state.getData(), (int) state.getSize());
        std::this_thread::sleep_for (hostPause);

        for (auto* parameter : parameters)
        {
            const auto text = parameter->getText (parameter->getValue(), 1024);
            parameter->getValueForText (text);
        }
        processor.getStateInformation (saved);

        if (round + 1 == hostRoundsShare)
            progress.shareDone();
    }
    return round;
}

// One thing a person does in the editor, by turn.
void editorAction (WellenbildmeisterEditor& editor, int action)
{
    auto& display = editor.display;
    DisplayMouse mouse { display };
    const auto turn = action / 16;

    // A paint costs as much as all the rest together.
    if (action % 32 == 0)
    {
        editor.createComponentSnapshot (editor.getLocalBounds(), true, 0.25f);
        return;
    }

    switch (action % 8)
    {
        case 0: editor_testing::click (editor.bandButtons[(size_t) turn % numBands]); break;
        case 1: editor_testing::click (editor.analyzerButtons[(size_t) turn % 4]); break;
        case 2: editor_testing::click (editor.scaleButtons[(size_t) turn % 4]); break;
        case 3:
        {
            const auto start = display.handlePosition (2);
            mouse.press (start);
            mouse.dragTo (start + juce::Point<float> (12.0f, -8.0f));
            mouse.release (start + juce::Point<float> (12.0f, -8.0f));
            break;
        }
        case 4: editor_testing::typeInto (editor.knobs[0].slider, turn % 2 == 0 ? "1.00 kHz" : "2.5 kHz"); break;
        case 5: editor_testing::typeInto (editor.outputKnob.slider, turn % 2 == 0 ? "-3.5" : "1.25 dB"); break;
        case 6: display.timerCallback(); break;
        default: editor.timerCallback(); break;
    }
}
} // namespace

TEST (HostThreads, AudioHostAndMessageThreadsRunTogether)
{
    const auto states = statesToRestore();
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto& processor = dynamic_cast<WellenbildmeisterProcessor&> (*plugin);
    processor.setStateInformation (states[1].getData(), (int) states[1].getSize());
    prepareAsHost (processor, sampleRate, blockSize);
    setPlain (processor, "analyzer", (float) AnalyserMode::both);

    std::unique_ptr<juce::AudioProcessorEditor> editorWindow (processor.createEditorIfNeeded());
    auto& editor = dynamic_cast<WellenbildmeisterEditor&> (*editorWindow);

    const auto start = std::chrono::steady_clock::now();
    Progress progress;
    int audioBlocks = 0, hostRounds = 0;
    std::thread audio ([&] { audioBlocks = runAudio (processor, progress); });
    std::thread host ([&] { hostRounds = runHost (processor, states, progress); });

    // The message thread handles what is waiting, as a host's message loop does (the
    // framework's timers among it), and between messages a person works in the editor.
    int actions = 0, messages = 0;
    for (; actions < editorActionsShare || ! progress.allSharesDone(); ++actions)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
            ++messages;
        editorAction (editor, actions);

        if (actions + 1 == editorActionsShare)
            progress.shareDone();
    }
    audio.join();
    host.join();

    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::cout << "audio thread " << audioBlocks << " blocks, host thread " << hostRounds << " rounds, message thread "
              << actions << " editor actions and " << messages << " messages, in " << seconds.count() << " s" << std::endl;

    processor.editorBeingDeleted (editorWindow.get());
    editorWindow.reset();

    // What the threads leave behind is a state like any other: it restores to itself.
    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);
    WellenbildmeisterProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.getStateInformation (savedAgain);
    EXPECT_EQ (saved, savedAgain);
}
