#include "BandAfterBandReference.h"
#include "EachLaneWidth.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

// The engine runs its bands as a pipeline with their filters side by side in SIMD lanes. These
// tests hold it, on every instruction set this machine runs, to the plain band-after-band
// processing, bit for bit, over random parameter scripts.

namespace
{
using namespace testing_helpers;
using lane_widths::nameOf;

class Pipeline : public EachLaneWidth
{
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

// Sets one random parameter of band b (field 0..11, or any when field is negative).
void changeField (WellenbildmeisterProcessor& processor, std::mt19937& random, int b, int field = -1)
{
    const auto pick = [&random] (int count) { return (int) (random() % (unsigned) count); };
    const auto uniform = [&random] (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); };
    const auto id = [b] (const char* name) { return bandParamId (b, name); };

    switch (field >= 0 ? field : pick (12))
    {
        case 0: setPlain (processor, id ("used"), (float) pick (2)); break;
        case 1: setPlain (processor, id ("on"), (float) pick (2)); break;
        case 2: setPlain (processor, id ("type"), (float) pick (numFilterTypes)); break;
        case 3: setPlain (processor, id ("freq"), std::exp (uniform (std::log (12.0f), std::log (28000.0f)))); break;
        case 4: setPlain (processor, id ("gain"), uniform (-18.0f, 18.0f)); break;
        case 5: setPlain (processor, id ("q"), uniform (0.1f, 12.0f)); break;
        case 6: setPlain (processor, id ("slope"), (float) pick (numSlopes)); break;
        case 7: setPlain (processor, id ("range"), pick (3) == 0 ? 0.0f : uniform (-12.0f, 12.0f)); break;
        case 8: setPlain (processor, id ("thresh"), uniform (-60.0f, 0.0f)); break;
        case 9: setPlain (processor, id ("attack"), uniform (0.1f, 50.0f)); break;
        case 10: setPlain (processor, id ("release"), uniform (1.0f, 500.0f)); break;
        default: setPlain (processor, id ("place"), (float) pick (numPlaces)); break;
    }
}

// Moves a few random parameters of random bands, as automation would between blocks.
void changeSomething (WellenbildmeisterProcessor& processor, std::mt19937& random)
{
    for (int n = (int) (random() % 4); n >= 0; --n)
        changeField (processor, random, (int) (random() % numBands));
}

using Change = std::function<void (WellenbildmeisterProcessor&, std::mt19937&, int block)>;

// What the host changes before one block of a script: a new sample rate (prepareToPlay again),
// or a buffer of another number of channels for that block alone.
struct HostChange
{
    int block = -1;
    double sampleRate = 0.0;
    int numChannels = 0;
};

// Runs a script of blocks of changing length through the processor with the given lanes and
// through the reference; setUp and change (before each block) move the parameters. Names the
// first block where the two part.
testing::AssertionResult matchesReference (LaneWidth width, int numChannels, double sampleRate, unsigned seed, int numBlocks,
                                           const Change& setUp, const Change& change, const HostChange& host = {})
{
    WellenbildmeisterProcessor processor;
    if (numChannels == 1)
        useMonoLayout (processor);
    if (! processor.setLaneWidth (width))
        return testing::AssertionFailure() << "lanes not available";

    std::mt19937 random (seed);
    setUp (processor, random, 0);

    BandAfterBandReference reference;
    processor.prepareToPlay (sampleRate, 512);
    reference.prepare (processor, sampleRate);

    std::normal_distribution<float> noise (0.0f, 0.2f);
    const int lengths[] { 512, 1, 17, 40, 333, 16, 15, 700, 64, 3 };
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        change (processor, random, block);

        if (block == host.block && host.sampleRate > 0.0)
        {
            processor.prepareToPlay (host.sampleRate, 512);
            reference.prepare (processor, host.sampleRate);
        }

        const auto blockChannels = block == host.block && host.numChannels > 0 ? host.numChannels : numChannels;
        const auto numSamples = lengths[(size_t) block % std::size (lengths)];
        juce::AudioBuffer<float> buffer (blockChannels, numSamples);
        for (int ch = 0; ch < blockChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, noise (random));

        juce::AudioBuffer<float> expected (buffer);
        processor.processBlock (buffer, midi);
        reference.process (processor, expected);

        for (int ch = 0; ch < blockChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (! sameBits (buffer.getSample (ch, i), expected.getSample (ch, i)))
                    return testing::AssertionFailure() << "block " << block << ", channel " << ch << ", sample " << i << ": "
                                                       << buffer.getSample (ch, i) << " instead of " << expected.getSample (ch, i);

        for (int b = 0; b < numBands; ++b)
            if (! sameBits (processor.bandDynamicGainDb[(size_t) b].load(), reference.dynamicGainDb (b)))
                return testing::AssertionFailure() << "block " << block << ", dynamic gain of band " << b + 1 << ": "
                                                   << processor.bandDynamicGainDb[(size_t) b].load() << " instead of "
                                                   << reference.dynamicGainDb (b);
    }

    return testing::AssertionSuccess();
}

} // namespace

RUN_ON_EACH_LANE_WIDTH (Pipeline);

TEST_P (Pipeline, MatchesBandAfterBandProcessingBitForBit)
{
    struct Script
    {
        int numChannels;
        double sampleRate;
        unsigned seed;
    };
    const Script scripts[] { { 2, 48000.0, 1 }, { 2, 44100.0, 2 }, { 1, 48000.0, 3 }, { 2, 96000.0, 4 }, { 1, 44100.0, 5 }, { 2, 48000.0, 6 }, { 2, 48000.0, 7 }, { 1, 96000.0, 8 }, { 2, 48000.0, 9 }, { 1, 48000.0, 10 }, { 2, 44100.0, 11 }, { 1, 48000.0, 12 } };

    // Most bands in use, each with every parameter drawn (about half of the bells and shelves
    // dynamic), then a few parameters moved before every block.
    const auto setUp = [] (WellenbildmeisterProcessor& processor, std::mt19937& random, int) {
        for (int b = 0; b < numBands; ++b)
        {
            for (int field = 2; field < 12; ++field)
                changeField (processor, random, b, field);
            setPlain (processor, bandParamId (b, "used"), random() % 5 != 0 ? 1.0f : 0.0f);
        }
    };
    const auto change = [] (WellenbildmeisterProcessor& processor, std::mt19937& random, int block) {
        if (block > 0)
            changeSomething (processor, random);
    };

    const auto width = GetParam();
    for (const auto& script : scripts)
    {
        SCOPED_TRACE (std::string (nameOf (width)) + ", " + std::to_string (script.numChannels) + " channel(s), "
                      + std::to_string ((int) script.sampleRate) + " Hz, seed " + std::to_string (script.seed));
        EXPECT_TRUE (matchesReference (width, script.numChannels, script.sampleRate, script.seed, 150, setUp, change));
    }
}

// Once every band has settled, the engine runs several sub-blocks per filter pass, and a pass of
// stereo bands faded fully in with cascades of one depth leaves out the per-lane selects. Static
// bands on long blocks reach both; one moved now and then settles again in the middle of a block.
TEST_P (Pipeline, SettledBandsMatchBandAfterBandProcessing)
{
    struct Script
    {
        const char* name;
        bool allBells;
        unsigned seed;
    };
    const Script scripts[] { { "eight bells", true, 21 }, { "all filter types and slopes", false, 22 } };

    for (const auto& script : scripts)
    {
        const auto setUp = [&script] (WellenbildmeisterProcessor& processor, std::mt19937& random, int) {
            for (int b = 0; b < numBands; ++b)
            {
                useBand (processor, b, FilterType::bell, 100.0f * (float) (b + 1) * (float) (b + 1));
                for (const auto field : { 4, 5 })
                    changeField (processor, random, b, field);
                if (! script.allBells)
                    for (const auto field : { 2, 6 })
                        changeField (processor, random, b, field);
            }
        };
        const auto change = [&script] (WellenbildmeisterProcessor& processor, std::mt19937& random, int block) {
            const int fields[] { 1, 3, 4, 5, 6 }; // on, frequency, gain, Q, slope
            if (block % 3 == 2)
                changeField (processor, random, (int) (random() % numBands), fields[random() % (script.allBells ? 4 : 5)]);
            if (block % 3 == 0)
                setPlain (processor, bandParamId ((int) (random() % numBands), "on"), 1.0f);
        };

        SCOPED_TRACE (script.name);
        EXPECT_TRUE (matchesReference (GetParam(), 2, 48000.0, script.seed, 60, setUp, change));
    }
}

// Bands settled at the end of a block skip their control steps in the next one only while
// nothing those steps or their lanes depend on has changed: each kind of change between two
// blocks, made once the bands have settled, to one band amid seven others of every type.
TEST_P (Pipeline, SettledBandsSeeEveryChangeBetweenBlocks)
{
    struct Case
    {
        const char* name;
        int band;
        const char* parameter;
        float value;
        HostChange host;
    };
    constexpr int bell = 0, lowCut = 3, changeBlock = 10; // the bands' types go round from bell
    const Case cases[] { { "gain", bell, "gain", -7.5f, {} },
                         { "frequency", bell, "freq", 3100.0f, {} },
                         { "Q", bell, "q", 4.0f, {} },
                         { "type", bell, "type", (float) FilterType::highShelf, {} },
                         { "slope", lowCut, "slope", 5.0f, {} },
                         { "placement", bell, "place", (float) BandPlace::side, {} },
                         { "switched off", bell, "on", 0.0f, {} },
                         { "out of use: the bands after it move up a position", bell, "used", 0.0f, {} },
                         { "sample rate", bell, nullptr, 0.0f, { changeBlock, 96000.0, 0 } },
                         { "one channel for a block", bell, nullptr, 0.0f, { changeBlock, 0.0, 1 } } };

    const auto setUp = [] (WellenbildmeisterProcessor& processor, std::mt19937&, int) {
        for (int b = 0; b < numBands; ++b)
        {
            useBand (processor, b, (FilterType) (b % numFilterTypes), 80.0f * (float) (b + 1) * (float) (b + 1), 4.0f, 0.9f);
            setPlain (processor, bandParamId (b, "slope"), (float) (b % numSlopes));
        }
    };

    const auto width = GetParam();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (nameOf (width)) + ", " + c.name);
        const auto change = [&c] (WellenbildmeisterProcessor& processor, std::mt19937&, int block) {
            if (block == changeBlock && c.parameter != nullptr)
                setPlain (processor, bandParamId (c.band, c.parameter), c.value);
        };
        EXPECT_TRUE (matchesReference (width, 2, 48000.0, 0, 2 * changeBlock, setUp, change, c.host));
    }
}

// A cut that drops to fewer stages and back finds the memory of its deeper stages as it was.
TEST_P (Pipeline, StagesOutOfUseKeepTheirMemory)
{
    const auto setUp = [] (WellenbildmeisterProcessor& processor, std::mt19937&, int) {
        useBand (processor, 0, FilterType::bell, 300.0f, 6.0f, 2.0f);
        useBand (processor, 1, FilterType::lowCut, 200.0f);
        useBand (processor, 2, FilterType::highCut, 3000.0f);
    };
    const auto change = [] (WellenbildmeisterProcessor& processor, std::mt19937&, int block) {
        // Blocks of odd length while the deeper stages rest; the other cut keeps all four busy.
        const int slopes[] { 5, 5, 1, 1, 5, 0, 1, 5, 2, 4 };
        setPlain (processor, bandParamId (1, "slope"), (float) slopes[block % 10]);
        setPlain (processor, bandParamId (2, "slope"), 5.0f);
    };

    const auto width = GetParam();
    SCOPED_TRACE (nameOf (width));
    EXPECT_TRUE (matchesReference (width, 2, 48000.0, 0, 40, setUp, change));
}

// A band that becomes dynamic at a pipeline position where another band's detector ran before
// gets its own detector settings, not the other band's.
TEST_P (Pipeline, ADetectorTakesOverAPositionWithItsOwnSettings)
{
    const auto setUp = [] (WellenbildmeisterProcessor& processor, std::mt19937&, int) {
        useBand (processor, 0, FilterType::bell, 1000.0f, 0.0f, 1.0f);
        setPlain (processor, bandParamId (0, "range"), -12.0f);
        setPlain (processor, bandParamId (0, "thresh"), -50.0f);
        useBand (processor, 1, FilterType::bell, 5000.0f, 0.0f, 2.0f);
    };
    const auto change = [] (WellenbildmeisterProcessor& processor, std::mt19937&, int block) {
        if (block == 3)
            setPlain (processor, bandParamId (0, "used"), 0.0f); // band 2 moves up to band 1's position
        if (block == 8)
        {
            setPlain (processor, bandParamId (1, "range"), 9.0f);
            setPlain (processor, bandParamId (1, "thresh"), -60.0f);
            setPlain (processor, bandParamId (1, "attack"), 50.0f);
        }
    };

    const auto width = GetParam();
    SCOPED_TRACE (nameOf (width));
    EXPECT_TRUE (matchesReference (width, 2, 48000.0, 0, 30, setUp, change));
}

TEST (LaneWidths, ProcessorRefusesLanesThisMachineCannotRun)
{
    WellenbildmeisterProcessor processor;
    for (auto width : lane_widths::all)
        EXPECT_EQ (processor.setLaneWidth (width), canRun (width)) << nameOf (width);
    EXPECT_TRUE (canRun (LaneWidth::sse2));
    EXPECT_TRUE (canRun (widestLanes()));
}
