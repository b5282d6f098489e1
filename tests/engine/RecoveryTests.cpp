#include "EachLaneWidth.h"
#include "TestHelpers.h"
#include "UnusableSampleRates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// What a host or a neighbour plug-in gets wrong must not stay in the processor: a sample that is
// not a finite number spoils only the block it came in, and a sample rate that is not a usable
// number runs the processor as at the fallback rate.

namespace
{
using namespace testing_helpers;

constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

struct BandSetup
{
    const char* name;
    FilterType type;
    float range; // 0: static
    BandPlace place;
};

// Every filter type, the detector of each dynamic type, every placement.
const BandSetup bandSetups[] { { "bell", FilterType::bell, 0.0f, BandPlace::stereo },
                               { "dynamic bell", FilterType::bell, -9.0f, BandPlace::stereo },
                               { "dynamic low shelf, mid", FilterType::lowShelf, 6.0f, BandPlace::mid },
                               { "dynamic high shelf, side", FilterType::highShelf, -6.0f, BandPlace::side },
                               { "low cut, left", FilterType::lowCut, 0.0f, BandPlace::left },
                               { "high cut, right", FilterType::highCut, 0.0f, BandPlace::right },
                               { "notch", FilterType::notch, 0.0f, BandPlace::stereo },
                               { "band-pass, dynamic range on a static type", FilterType::bandPass, 6.0f, BandPlace::stereo } };

void setUpBand (WellenbildmeisterProcessor& processor, int band, const BandSetup& setup)
{
    useBand (processor, band, setup.type, 300.0f * (float) (band + 1), 4.0f, 1.2f);
    setPlain (processor, bandParamId (band, "range"), setup.range);
    setPlain (processor, bandParamId (band, "thresh"), -40.0f);
    setPlain (processor, bandParamId (band, "place"), (float) setup.place);
    setPlain (processor, bandParamId (band, "slope"), (float) (band % numSlopes));
}

// Noise at about -10 dBFS, different on each channel and block.
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.6f * random.nextFloat() - 0.3f);
}

// Empty when every sample is finite; otherwise where the first one is not.
std::string firstNotFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return "channel " + std::to_string (ch) + ", sample " + std::to_string (i) + ": " + std::to_string (buffer.getSample (ch, i));
    return {};
}

class RecoveryOnEachLaneWidth : public EachLaneWidth
{
};
} // namespace

RUN_ON_EACH_LANE_WIDTH (RecoveryOnEachLaneWidth);

// One bad sample on both channels in the middle of a block; from the next block on, clean input
// gives finite output, and the published dynamic gains and output peak are finite again.
TEST_P (RecoveryOnEachLaneWidth, ASampleThatIsNotFiniteSpoilsOnlyItsOwnBlock)
{
    struct Case
    {
        std::string name;
        std::vector<const BandSetup*> bands; // in bands 1, 2, ...
    };
    std::vector<Case> cases;
    for (const auto& setup : bandSetups)
        cases.push_back ({ setup.name, { &setup } });
    cases.push_back ({ "all eight in series", {} });
    for (const auto& setup : bandSetups)
        cases.back().bands.push_back (&setup);

    const float badValues[] { notANumber, infinity, -infinity };
    const int cleanLengths[] { 1, 17, 512, 40, 256, 3, 700, 64 };

    const auto width = GetParam();
    for (const auto& c : cases)
    {
        for (const auto bad : badValues)
        {
            SCOPED_TRACE (std::string (lane_widths::nameOf (width)) + ", " + c.name + ", " + std::to_string (bad));
            WellenbildmeisterProcessor processor;
            ASSERT_TRUE (processor.setLaneWidth (width));
            for (size_t b = 0; b < c.bands.size(); ++b)
                setUpBand (processor, (int) b, *c.bands[b]);
            processor.prepareToPlay (48000.0, 512);

            juce::MidiBuffer midi;
            juce::Random random (7);
            juce::AudioBuffer<float> buffer (2, 300);
            for (int block = 0; block < 4; ++block)
            {
                fillWithNoise (buffer, random);
                processor.processBlock (buffer, midi);
            }

            fillWithNoise (buffer, random);
            buffer.setSample (0, 123, bad);
            buffer.setSample (1, 123, bad);
            processor.processBlock (buffer, midi);

            for (const auto length : cleanLengths)
            {
                juce::AudioBuffer<float> clean (2, length);
                fillWithNoise (clean, random);
                processor.processBlock (clean, midi);
                ASSERT_EQ (firstNotFinite (clean), "") << "in a clean block of " << length;
                ASSERT_TRUE (std::isfinite (processor.outputPeak.load())) << "in a clean block of " << length;
                for (int b = 0; b < numBands; ++b)
                    ASSERT_TRUE (std::isfinite (processor.bandDynamicGainDb[(size_t) b].load())) << "band " << b + 1;
            }
        }
    }
}

// A block that peaks at infinity shows as such, and the next block's peak stands on its own;
// prepareToPlay starts the peak from zero.
TEST (Recovery, OutputPeakComesBackFromInfinityAndStartsAtZeroWhenPrepared)
{
    WellenbildmeisterProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 64);

    for (const auto bad : { infinity, -infinity })
    {
        buffer.clear();
        buffer.setSample (1, 10, bad);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.outputPeak.load(), infinity);

        buffer.clear();
        buffer.setSample (0, 20, 0.25f);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.outputPeak.load(), 0.25f);
    }

    processor.prepareToPlay (44100.0, 64);
    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
}

// At a rate that is not a number from 1 Hz to 1 GHz the processor runs as at 44100 Hz, bit for
// bit; the sanitizer build holds the preparing itself to no undefined behaviour. A usable rate
// prepared afterwards takes effect again.
TEST (Recovery, UnusableSampleRatesRunAsTheFallbackRate)
{
    const auto run = [] (double rate, double laterRate) {
        WellenbildmeisterProcessor processor;
        for (int b = 0; b < numBands; ++b)
            setUpBand (processor, b, bandSetups[b]);
        setPlain (processor, "output", -3.0f);
        processor.prepareToPlay (rate, 512);

        juce::MidiBuffer midi;
        juce::Random random (3);
        juce::AudioBuffer<float> output (2, 0);
        for (int block = 0; block < 12; ++block)
        {
            if (block == 8)
                processor.prepareToPlay (laterRate, 512);
            if (block % 4 == 1)
                setPlain (processor, "output", (float) block - 6.0f);

            juce::AudioBuffer<float> buffer (2, 257);
            fillWithNoise (buffer, random);
            processor.processBlock (buffer, midi);
            output.setSize (2, output.getNumSamples() + buffer.getNumSamples(), true);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, output.getNumSamples() - buffer.getNumSamples(), buffer, ch, 0, buffer.getNumSamples());
        }
        return output;
    };

    const auto atFallback = run (44100.0, 96000.0);
    const auto identical = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (! sameBits (a.getSample (ch, i), b.getSample (ch, i)))
                    return testing::AssertionFailure() << "channel " << ch << ", sample " << i << ": " << a.getSample (ch, i)
                                                       << " instead of " << b.getSample (ch, i);
        return testing::AssertionSuccess();
    };

    for (const auto rate : unusableSampleRates)
    {
        SCOPED_TRACE (rate);
        EXPECT_TRUE (identical (run (rate, 96000.0), atFallback));
    }

    EXPECT_FALSE (identical (run (48000.0, 96000.0), atFallback)) << "a usable rate is taken as it is";
}
