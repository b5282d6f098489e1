// The audio thread must neither allocate nor lock: the guard counts both on the calling thread.
#include "RealtimeGuard.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
using realtime_guard::countDuring;
using realtime_guard::Counts;

void* volatile escapedBlock = nullptr; // keeps the compiler from eliding the probe allocations
// Shared lock objects at namespace scope are built before any test arms the guard, so the probes
// count only the locking itself.
juce::CriticalSection probeSection;
std::mutex probeMutex;
} // namespace

// Checks the guard before relying on its zero counts. Each probe does one kind of operation and
// must register in that kind's counter and not the other.
TEST (RealtimeSafety, GuardSeesAllocationsAndLocks)
{
    struct Case
    {
        const char* name;
        void (*probe)();
        bool allocates, locks;
    };
    const Case cases[] {
        { "operator new", [] { auto* p = new int (3); escapedBlock = p; delete p; }, true, false },
        { "std::vector", [] { std::vector<float> v (100); escapedBlock = v.data(); }, true, false },
        { "juce::HeapBlock", [] { juce::HeapBlock<float> block (100); escapedBlock = block.get(); }, true, false },
        { "juce::AudioBuffer::setSize", [] { juce::AudioBuffer<float> b; b.setSize (2, 64); escapedBlock = b.getWritePointer (0); }, true, false },
        { "juce::CriticalSection", [] { const juce::ScopedLock lock (probeSection); }, false, true },
        { "std::mutex", [] { const std::lock_guard<std::mutex> lock (probeMutex); }, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each probe lambda captures nothing, so it converts to the plain function pointer stored
        // in probe.
        const auto counts = countDuring (c.probe);
        // Only whether a count is nonzero is compared, so the test does not depend on how many
        // allocations or locks one library call makes.
        EXPECT_EQ (counts.allocations > 0, c.allocates);
        EXPECT_EQ (counts.locks > 0, c.locks);
    }
}

// Sets up all eight bands with dynamic ranges and varied types, slopes and placements, then counts
// allocations and locks in prepareToPlay and in 240 processBlock calls.
TEST (RealtimeSafety, ProcessingAllocatesNothingAndTakesNoLock)
{
    using namespace testing_helpers;
    constexpr double sampleRate = 48000.0;

    WellenbildmeisterProcessor processor;
    juce::MidiBuffer midi;

    // Bell appears twice so the list has one entry per band.
    const FilterType types[] { FilterType::bell, FilterType::lowShelf, FilterType::highShelf, FilterType::lowCut,
                               FilterType::highCut, FilterType::notch, FilterType::bandPass, FilterType::bell };
    for (int b = 0; b < numBands; ++b)
    {
        useBand (processor, b, types[b], defaultBandFrequencies[(size_t) b], b % 2 == 0 ? 9.0f : -9.0f, 1.5f);
        // A nonzero range makes each band dynamic. With the threshold at -50 and a 1 ms attack,
        // the 0.5-amplitude test signal drives the dynamic gain from the first blocks on.
        setPlain (processor, bandParamId (b, "range"), b % 2 == 0 ? -12.0f : 12.0f);
        setPlain (processor, bandParamId (b, "thresh"), -50.0f);
        setPlain (processor, bandParamId (b, "attack"), 1.0f);
        setPlain (processor, bandParamId (b, "slope"), (float) (b % numSlopes));
        setPlain (processor, bandParamId (b, "place"), (float) (b % numPlaces));
    }

    // prepareToPlay is held to the same rule. The 512 it receives is also the longest block length
    // used below.
    const auto prepareCounts = countDuring ([&] { processor.prepareToPlay (sampleRate, 512); });
    EXPECT_EQ (prepareCounts.allocations, 0) << "prepareToPlay";
    EXPECT_EQ (prepareCounts.locks, 0) << "prepareToPlay";

    // Every block length class: full, cut into 16/16/8, single samples, empty; extra channels
    // on some blocks. The queues fill up and overflow along the way.
    const int lengths[] { 512, 40, 1, 16, 0, 333 };
    // Blocks with 3 channels and with 1 channel test channel counts other than the stereo default
    // the processor starts with.
    const int channelCounts[] { 2, 2, 3, 2, 1, 2 };
    juce::Random random (42);
    Counts total;

    for (int block = 0; block < 240; ++block)
    {
        // which cycles through the six entries. Block 2, for instance, gets 1 sample on 3
        // channels, and 240 blocks run the cycle 40 times.
        const auto which = (size_t) block % std::size (lengths);
        // The buffer is built outside the counted call, so its own allocation is not charged to
        // processBlock.
        juce::AudioBuffer<float> buffer (channelCounts[which], lengths[which]);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * 512 + i)) + 0.01f * random.nextFloat());

        const auto counts = countDuring ([&] { processor.processBlock (buffer, midi); });
        total.allocations += counts.allocations;
        total.locks += counts.locks;

        // Parameters move between blocks as a host's automation would move them.
        const auto band = block % numBands;
        // These writes run with the guard disarmed, so anything they allocate or lock is not
        // counted. processBlock must take up the new values without allocating or locking.
        setPlain (processor, bandParamId (band, "place"), (float) ((band + block) % numPlaces));
        setPlain (processor, bandParamId (band, "freq"), 50.0f + 97.0f * (float) (block % 200));
        setPlain (processor, bandParamId (band, "gain"), (float) (block % 25) - 12.0f);
        setPlain (processor, bandParamId (band, "q"), 0.3f + 0.1f * (float) (block % 30));
        setPlain (processor, bandParamId (band, "on"), block % 7 == 0 ? 0.0f : 1.0f);
        setPlain (processor, bandParamId ((band + 3) % numBands, "type"), (float) (block % numFilterTypes));
        setPlain (processor, "output", (float) (block % 13) - 6.0f);
        setPlain (processor, "analyzer", (float) (block % 4));
    }

    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.locks, 0);
    // A nonzero ready count shows that processed audio reached the pre-analyser queue, so the zero
    // totals do not come from blocks that were skipped.
    EXPECT_GT (processor.preAnalyserFifo.fifo.getNumReady(), 0);
}
