/*
 * Tests the processor's block processing from outside, by feeding buffers through processBlock and
 * comparing the results with reference buffers built here. Engine pairs one processor with its
 * MIDI buffer and prepares it. Tones and makeNoise produce repeatable input. placedFromRest and
 * crossFaded model what a fully-on or fading band should output, and matches and identical compare
 * samples. Each test first sets parameters, then processes. Some tests call prepare again after
 * setting the output level, and their expectations show that the gain then starts at its target
 * instead of ramping from unity.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace testing_helpers;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 512;
// The fade tests use 16-sample sub-blocks, so 64 samples make four of them, with the weight rising
// by a quarter in each.
constexpr int fadeLength = 64; // four full sub-blocks

// One processor with its MIDI buffer, prepared at 48 kHz on a stereo or mono layout.
struct Engine
{
    // The mono layout is requested before prepare so that the processor is prepared on the layout
    // it will run with; EXPECT_TRUE flags a layout that the processor rejects.
    explicit Engine (int numChannels = 2, double rate = sampleRate)
    {
        if (numChannels == 1)
        {
            EXPECT_TRUE (useMonoLayout (processor));
        }

        prepare (rate);
    }

    // Calling this again on a running engine is itself under test
    // (PreparingAgainKeepsARunningBandOn).
    void prepare (double rate = sampleRate) { processor.prepareToPlay (rate, maximumBlockSize); }
    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

    // A band that is switched on during silence fades in without touching its filter state,
    // so the next block runs the band fully on from rest.
    void fadeInOnSilence (int numChannels)
    {
        // Exactly one fade length of silence, so the whole fade-in ends within this block;
        // numChannels must match the engine's layout.
        juce::AudioBuffer<float> silence (numChannels, fadeLength);
        silence.clear();
        process (silence);
    }

    // The band's dynamic gain in dB as the processor publishes it through an atomic; 0 means no
    // dynamic gain is applied.
    float published (int band) const { return processor.bandDynamicGainDb[(size_t) band].load(); }

    WellenbildmeisterProcessor processor;
    juce::MidiBuffer midi;
};

void setRaw (WellenbildmeisterProcessor& processor, const juce::String& id, float rawValue)
{
    // Writes straight into the parameter's raw atomic rather than going through setPlain, so
    // values such as ±0.005 reach the processor exactly as given.
    processor.apvts.getRawParameterValue (id)->store (rawValue);
}

void makeDynamic (WellenbildmeisterProcessor& processor, int band, float range, float thresh)
{
    // The range sets the sign and the largest size of the dynamic gain, and the threshold sets
    // where it starts; the DynamicGain tests below derive both rules from their cases.
    setPlain (processor, bandParamId (band, "range"), range);
    setPlain (processor, bandParamId (band, "thresh"), thresh);
    // A short attack and a long release, so the detector settles quickly and the tests can read
    // steady values.
    setPlain (processor, bandParamId (band, "attack"), 0.1f);
    setPlain (processor, bandParamId (band, "release"), 2000.0f);
}

// Sines on each channel whose phase runs on from one block to the next.
struct Tones
{
    // At most 2, because frequency and amplitude hold one entry per channel.
    int numChannels = 2;
    std::array<double, 2> frequency { 1000.0, 2200.0 };
    std::array<float, 2> amplitude { 0.5f, 0.4f };
    // Counts the samples already produced, so successive next() calls continue each sine without a
    // phase jump.
    int position = 0;

    juce::AudioBuffer<float> next (int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, amplitude[(size_t) ch] * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency[(size_t) ch] * (position + i) / sampleRate + 0.5));
        position += numSamples;
        return buffer;
    }
};

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);
    return buffer;
}

FilterCascade designedCascade (const WellenbildmeisterProcessor& processor, int band)
{
    const auto snapshot = processor.getBandSnapshot (band);
    // Designed at the fixed 48 kHz rate with the band's own gain, so it fits only engines prepared
    // at sampleRate; the re-prepare test designs its own cascade at 44.1 kHz.
    return designBandFilter (snapshot, snapshot.gain, sampleRate);
}

// What a band that is fully on makes of its input when its filter starts from rest.
juce::AudioBuffer<float> placedFromRest (BandPlace place, const juce::AudioBuffer<float>& input, const FilterCascade& cascade)
{
    juce::AudioBuffer<float> output (input);
    // Fresh zeroed states on each call are what "from rest" means here. slot0 serves the left, mid
    // or side path and slot1 serves the right path.
    std::array<SvfState, FilterCascade::maxStages> slot0 {}, slot1 {};
    const auto F = [&cascade] (std::array<SvfState, FilterCascade::maxStages>& slot, double x) { return processCascade (cascade, slot.data(), x); };
    // A mono input is modelled with a silent right channel, so for mono both mid and side are half
    // the single channel.
    const auto stereo = input.getNumChannels() > 1;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto xL = (double) input.getSample (0, i);
        const auto xR = stereo ? (double) input.getSample (1, i) : 0.0;
        // Mid and side are halved so that mid + side gives back L and mid - side gives back R. For
        // example, L = 1 and R = 0 give mid = side = 0.5.
        const auto mid = (xL + xR) * 0.5;
        const auto side = (xL - xR) * 0.5;
        auto yL = xL, yR = xR;

        switch (place)
        {
            case BandPlace::stereo:
                yL = F (slot0, xL);
                if (stereo)
                    yR = F (slot1, xR);
                break;
            case BandPlace::left: yL = F (slot0, xL); break;
            case BandPlace::right:
                // On a mono buffer a right-placed band leaves the only channel untouched.
                if (stereo)
                    yR = F (slot1, xR);
                break;
            case BandPlace::mid:
                if (stereo)
                {
                    const auto filteredMid = F (slot0, mid);
                    yL = filteredMid + side;
                    yR = filteredMid - side;
                }
                else
                {
                    yL = F (slot0, xL);
                }
                break;
            case BandPlace::side:
                if (stereo)
                {
                    const auto filteredSide = F (slot0, side);
                    yL = mid + filteredSide;
                    yR = mid - filteredSide;
                }
                // A side band on mono input leaves the channel as it is.
                break;
        }

        // The model works in double and rounds once per sample, which is why the comparisons allow
        // about 2e-6.
        output.setSample (0, i, (float) yL);
        if (stereo)
            output.setSample (1, i, (float) yR);
    }

    return output;
}

// Checks every sample of out against expected within tolerance; names the first mismatch.
testing::AssertionResult matches (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& expected, float tolerance)
{
    if (out.getNumChannels() != expected.getNumChannels() || out.getNumSamples() != expected.getNumSamples())
        return testing::AssertionFailure() << "buffer shapes differ";

    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (! (std::abs (out.getSample (ch, i) - expected.getSample (ch, i)) <= tolerance))
                return testing::AssertionFailure() << "channel " << ch << " sample " << i << ": " << out.getSample (ch, i)
                                                   << " instead of " << expected.getSample (ch, i);
    return testing::AssertionSuccess();
}

testing::AssertionResult identical (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& expected)
{
    return matches (out, expected, 0.0f);
}

// Both buffers must have the same length and must contain the given channel.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    float largest = 0.0f;
    for (int i = 0; i < a.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

// input blended towards filtered with the weight of each sample.
template <typename Weight>
juce::AudioBuffer<float> crossFaded (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& filtered, Weight weight)
{
    juce::AudioBuffer<float> output (input);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto x = (double) input.getSample (ch, i);
            output.setSample (ch, i, (float) (x + ((double) filtered.getSample (ch, i) - x) * weight (i)));
        }
    return output;
}

void expectNoDynamicGain (const Engine& engine)
{
    // Checks every band, not only the ones that a test configured.
    for (int b = 0; b < numBands; ++b)
        EXPECT_EQ (engine.published (b), 0.0f) << "band " << b + 1;
}
} // namespace

TEST (BlockProcessing, PassesAudioUnchangedWithoutActiveBands)
{
    struct Case
    {
        const char* name;
        int numChannels;
        // The band is fully configured with dynamics and a -60 dB threshold, so it would visibly
        // change the noise if the switched-off state were ignored.
        bool bandInUseButOff;
    };
    const Case cases[] { { "stereo, no band in use", 2, false },
                         { "mono, no band in use", 1, false },
                         { "stereo, a band in use but switched off", 2, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine engine (c.numChannels);
        if (c.bandInUseButOff)
        {
            useBand (engine.processor, 2, FilterType::bell, 1000.0f, 12.0f);
            makeDynamic (engine.processor, 2, -12.0f, -60.0f);
            setPlain (engine.processor, bandParamId (2, "on"), 0.0f);
        }

        const auto input = makeNoise (c.numChannels, 1000, 7);
        auto buffer = input;
        engine.process (buffer);

        // Bit-exact: an idle path must not even round the samples through any processing.
        EXPECT_TRUE (identical (buffer, input));
        expectNoDynamicGain (engine);
    }
}

TEST (BlockProcessing, SwitchedOnBandFadesInOverFourSubBlocks)
{
    // The last sub-block of a 40-sample block is 8 samples long and still moves by a quarter.
    struct Case
    {
        int blockLength;
    };
    // 64 is exactly the fade length, and 40 ends part-way through the third sub-block.
    const Case cases[] { { 64 }, { 40 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("block of " + std::to_string (c.blockLength));
        Engine fading, fullyOn;
        for (auto* engine : { &fading, &fullyOn })
            useBand (engine->processor, 0, FilterType::bell, 1000.0f, 12.0f, 1.0f);
        // Only fullyOn gets the silent block, so in this block its band is fully on from rest
        // while fading's band starts its fade-in.
        fullyOn.fadeInOnSilence (2);

        const auto input = Tones().next (c.blockLength);
        auto faded = input, full = input;
        fading.process (faded);
        fullyOn.process (full);

        // The fully-on reference must itself match the model of a band starting from rest,
        // otherwise the cross-fade check below would compare against a wrong target.
        EXPECT_TRUE (matches (full, placedFromRest (BandPlace::stereo, input, designedCascade (fullyOn.processor, 0)), 2e-6f));

        // The weight ramps linearly inside each sub-block by a quarter divided by that sub-block's
        // length. For the 40-sample block: sample 0 gets 0.25/16, sample 15 gets 0.25, sample 32
        // gets 0.5 + 0.25/8, and sample 39 ends at 0.75.
        const auto weight = [length = c.blockLength] (int i) {
            const auto start = i / 16 * 16;
            const auto subBlockLength = std::min (16, length - start);
            return 0.25 * (start / 16) + 0.25 * (i - start + 1) / subBlockLength;
        };
        // The fading output is the linear blend of dry input and the fully-on output, so the
        // band's filter runs from the first sample of the fade and only its mix ramps.
        EXPECT_TRUE (matches (faded, crossFaded (input, full, weight), 2e-6f));

        // Reads the applied weight back from sample 0 without using the model above; it must be
        // 1/64, the first step of a 64-sample fade.
        const auto firstWeight = (faded.getSample (0, 0) - input.getSample (0, 0)) / (full.getSample (0, 0) - input.getSample (0, 0));
        EXPECT_NEAR (firstWeight, 1.0f / 64.0f, 1e-4f);
    }
}

TEST (BlockProcessing, PreparingAgainKeepsARunningBandOn)
{
    Engine engine;
    useBand (engine.processor, 0, FilterType::bell, 1000.0f, 12.0f, 1.0f);
    Tones tones;
    auto running = tones.next (256);
    // The band's fade-in ended within the first 64 samples of this block, so the band is fully on
    // before prepare is called again.
    engine.process (running);

    engine.prepare (44100.0);
    const auto input = tones.next (64);
    auto output = input;
    engine.process (output);

    const auto snapshot = engine.processor.getBandSnapshot (0);
    const auto cascade = designBandFilter (snapshot, snapshot.gain, 44100.0);
    // The first block after re-preparing equals the fully-on band from rest at the new rate. The
    // band does not fade in again, and its filter restarts from rest at 44.1 kHz.
    EXPECT_TRUE (matches (output, placedFromRest (BandPlace::stereo, input, cascade), 2e-6f));
}

TEST (BlockProcessing, SwitchedOffBandFadesOutEndsAndGoesIdle)
{
    Engine switching, alwaysOn;
    for (auto* engine : { &switching, &alwaysOn })
    {
        useBand (engine->processor, 0, FilterType::bell, 1000.0f, 12.0f, 1.0f);
        makeDynamic (engine->processor, 0, -30.0f, -40.0f);
    }
    // alwaysOn serves as the reference for a band that is fully on with the same dynamics and the
    // same input.
    alwaysOn.fadeInOnSilence (2);

    Tones tones;
    // Both engines receive the same continuous tones, so each Result holds matching blocks from
    // the engine under test and the reference.
    auto run = [&tones, &switching, &alwaysOn] (int numSamples) {
        struct Result
        {
            juce::AudioBuffer<float> input, switched, reference;
        };
        Result r { tones.next (numSamples), {}, {} };
        r.switched = r.input;
        r.reference = r.input;
        switching.process (r.switched);
        alwaysOn.process (r.reference);
        return r;
    };

    const auto fadingIn = run (128);
    // The fade-in reaches a weight of 1 at sample 63 and stays there for the rest of the
    // 128-sample block.
    const auto fadeInWeight = [] (int i) { return std::min ((i + 1) / 64.0, 1.0); };
    // The blend matches even with dynamics active, so the switching band's dynamic gain during its
    // fade equals that of the band that was always on.
    EXPECT_TRUE (matches (fadingIn.switched, crossFaded (fadingIn.input, fadingIn.reference, fadeInWeight), 2e-6f));

    setPlain (switching.processor, bandParamId (0, "on"), 0.0f);
    // 64 samples of fade-out plus one 16-sample sub-block in which the band has ended.
    const auto fadingOut = run (fadeLength + 16);
    // Sample 63 reaches weight 0; from sample 64 on, only the dry input remains.
    const auto fadeOutWeight = [] (int i) { return i < fadeLength ? 1.0 - (i + 1) / 64.0 : 0.0; };
    EXPECT_TRUE (matches (fadingOut.switched, crossFaded (fadingOut.input, fadingOut.reference, fadeOutWeight), 2e-6f));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = fadeLength; i < fadeLength + 16; ++i)
            ASSERT_EQ (fadingOut.switched.getSample (ch, i), fadingOut.input.getSample (ch, i)) << "ending sub-block, sample " << i;
    EXPECT_LT (switching.published (0), -20.0f) << "the ending block still detects";

    const auto idle = run (16);
    // Once idle, the band leaves the audio bit-identical and publishes no dynamic gain.
    EXPECT_TRUE (identical (idle.switched, idle.input));
    EXPECT_EQ (switching.published (0), 0.0f);

    // Back on after idling, the band starts from rest (filter, detector and envelope),
    // exactly like a band that was never on.
    Engine fresh;
    useBand (fresh.processor, 0, FilterType::bell, 1000.0f, 12.0f, 1.0f);
    makeDynamic (fresh.processor, 0, -30.0f, -40.0f);
    setPlain (switching.processor, bandParamId (0, "on"), 1.0f);

    // fresh receives only these 16 samples, so any filter, detector or envelope history kept by
    // the switching engine would show up as a difference.
    const auto restart = run (16);
    auto freshOutput = restart.input;
    fresh.process (freshOutput);
    EXPECT_TRUE (matches (restart.switched, freshOutput, 1e-5f));
    EXPECT_NEAR (switching.published (0), fresh.published (0), 1e-4f);
}

TEST (BlockProcessing, PlacementsFilterTheirChannels)
{
    enum class Signal
    {
        twoTones,
        // Right equals left, so side is exactly zero.
        pureMid,  // right = left
        // Right equals minus left, so mid is exactly zero.
        pureSide, // right = -left
    };
    struct Case
    {
        const char* name;
        int numChannels;
        BandPlace place;
        Signal signal;
        // For each channel, whether the output must be bit-identical to the input; entry 1 is
        // ignored for mono cases.
        std::array<bool, 2> unchanged;
    };
    const Case cases[] {
        { "stereo: Stereo", 2, BandPlace::stereo, Signal::twoTones, { false, false } },
        { "stereo: Links", 2, BandPlace::left, Signal::twoTones, { false, true } },
        { "stereo: Rechts", 2, BandPlace::right, Signal::twoTones, { true, false } },
        { "stereo: Mid", 2, BandPlace::mid, Signal::twoTones, { false, false } },
        { "stereo: Side", 2, BandPlace::side, Signal::twoTones, { false, false } },
        { "stereo: Mid of a pure side signal", 2, BandPlace::mid, Signal::pureSide, { true, true } },
        { "stereo: Side of a pure mid signal", 2, BandPlace::side, Signal::pureMid, { true, true } },
        { "stereo: Mid of a pure mid signal", 2, BandPlace::mid, Signal::pureMid, { false, false } },
        { "stereo: Side of a pure side signal", 2, BandPlace::side, Signal::pureSide, { false, false } },
        { "mono: Stereo", 1, BandPlace::stereo, Signal::twoTones, { false, false } },
        { "mono: Links", 1, BandPlace::left, Signal::twoTones, { false, false } },
        { "mono: Rechts", 1, BandPlace::right, Signal::twoTones, { true, false } },
        { "mono: Mid", 1, BandPlace::mid, Signal::twoTones, { false, false } },
        { "mono: Side", 1, BandPlace::side, Signal::twoTones, { true, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine engine (c.numChannels);
        useBand (engine.processor, 0, FilterType::bell, 1000.0f, 12.0f, 1.0f);
        setPlain (engine.processor, bandParamId (0, "place"), (float) c.place);
        engine.fadeInOnSilence (c.numChannels);

        Tones tones;
        tones.numChannels = c.numChannels;
        auto input = tones.next (256);
        if (c.signal != Signal::twoTones)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (1, i, c.signal == Signal::pureMid ? input.getSample (0, i) : -input.getSample (0, i));

        auto output = input;
        engine.process (output);

        EXPECT_TRUE (matches (output, placedFromRest (c.place, input, designedCascade (engine.processor, 0)), 2e-6f));
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            if (c.unchanged[(size_t) ch])
                EXPECT_EQ (largestDifference (output, input, ch), 0.0f) << "channel " << ch;
            else
                EXPECT_GT (largestDifference (output, input, ch), 0.05f) << "channel " << ch;
        }
    }
}

TEST (BlockProcessing, PlacementChangeRestartsFilterAtOnceWithoutCrossFade)
{
    Engine engine;
    useBand (engine.processor, 0, FilterType::bell, 1000.0f, 12.0f, 1.0f);
    engine.fadeInOnSilence (2);

    Tones tones;
    auto warm = tones.next (256);
    // Warms up the filter state on the stereo placement, so a state that carried over would differ
    // from the from-rest model.
    engine.process (warm);

    const BandPlace sequence[] { BandPlace::left, BandPlace::right, BandPlace::mid, BandPlace::side, BandPlace::stereo };
    for (const auto place : sequence)
    {
        SCOPED_TRACE ("changed to place " + std::to_string ((int) place));
        setPlain (engine.processor, bandParamId (0, "place"), (float) place);
        const auto input = tones.next (128);
        auto output = input;
        engine.process (output);
        // Each block after a change equals the new placement from rest. The filter restarts at
        // once, with no blend from the old placement and no state left over from it.
        EXPECT_TRUE (matches (output, placedFromRest (place, input, designedCascade (engine.processor, 0)), 2e-6f));
    }
}

namespace
{
// Drives the band's detector with a steady sine at the bell's frequency for half a second.
void settle (Engine& engine, std::array<float, 2> amplitude, int numChannels = 2)
{
    Tones tones;
    tones.numChannels = numChannels;
    // Both channels at the bell's frequency and produced by the same formula, so they stay in
    // phase.
    tones.frequency = { 1000.0, 1000.0 };
    tones.amplitude = amplitude;
    // 48 blocks of 500 samples make 24000 samples, half a second at 48 kHz.
    for (int block = 0; block < 48; ++block)
    {
        auto buffer = tones.next (500);
        engine.process (buffer);
    }
}

float decibels (float amplitude)
{
    // An amplitude of 0 gives minus infinity; the callers pass only positive values.
    return 20.0f * std::log10 (amplitude);
}
} // namespace

TEST (BlockProcessing, DynamicGainFollowsTheGainComputer)
{
    struct Case
    {
        float range, levelDb, expectedDb;
    };
    // The cases show the rule for a -24 dB threshold: 0.75 dB of gain per dB of sine peak above
    // the threshold, signed and limited by the range. For example, -20 dB is 4 dB above, giving 3
    // dB; -12 dB gives 9 dB, capped to 6 by a ±6 range; and -30 dB is below the threshold, giving
    // 0.
    const Case cases[] { { -6.0f, -12.0f, -6.0f }, { -6.0f, -20.0f, -3.0f }, { 6.0f, -12.0f, 6.0f }, { 6.0f, -20.0f, 3.0f }, { -6.0f, -30.0f, 0.0f }, { -30.0f, -12.0f, -9.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("range " + std::to_string (c.range) + " dB, level " + std::to_string (c.levelDb) + " dB");
        Engine engine;
        // A 0 dB bell, so only the dynamic gain moves the band.
        useBand (engine.processor, 0, FilterType::bell, 1000.0f, 0.0f);
        makeDynamic (engine.processor, 0, c.range, -24.0f);

        // The level is the sine's peak amplitude in dB, not its RMS.
        const auto amplitude = std::pow (10.0f, c.levelDb / 20.0f);
        settle (engine, { amplitude, amplitude });
        EXPECT_NEAR (engine.published (0), c.expectedDb, 0.02f);
    }
}

TEST (BlockProcessing, DetectorListensWherePlacementSays)
{
    // In-phase sines on both channels, so mid and side are (L + R) / 2 and (L - R) / 2.
    const auto fromLevel = [] (float amplitude) { return -0.75f * (decibels (amplitude) + 24.0f); };
    struct Case
    {
        const char* name;
        int numChannels;
        BandPlace place;
        std::array<float, 2> amplitude;
        float expectedDb;
    };
    const Case cases[] {
        { "stereo: Stereo, left louder", 2, BandPlace::stereo, { 0.5f, 0.0f }, fromLevel (0.5f) },
        { "stereo: Stereo, right louder", 2, BandPlace::stereo, { 0.1f, 0.5f }, fromLevel (0.5f) },
        { "stereo: Links", 2, BandPlace::left, { 0.1f, 0.5f }, fromLevel (0.1f) },
        { "stereo: Rechts", 2, BandPlace::right, { 0.1f, 0.5f }, fromLevel (0.5f) },
        { "stereo: Rechts, right silent", 2, BandPlace::right, { 0.5f, 0.0f }, 0.0f },
        { "stereo: Mid", 2, BandPlace::mid, { 0.5f, 0.1f }, fromLevel (0.3f) },
        { "stereo: Side", 2, BandPlace::side, { 0.5f, 0.1f }, fromLevel (0.2f) },
        { "mono: Stereo", 1, BandPlace::stereo, { 0.5f, 0.0f }, fromLevel (0.5f) },
        { "mono: Links", 1, BandPlace::left, { 0.5f, 0.0f }, fromLevel (0.5f) },
        { "mono: Rechts", 1, BandPlace::right, { 0.5f, 0.0f }, fromLevel (0.5f) },
        { "mono: Mid", 1, BandPlace::mid, { 0.5f, 0.0f }, fromLevel (0.5f) },
        { "mono: Side", 1, BandPlace::side, { 0.5f, 0.0f }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine engine (c.numChannels);
        useBand (engine.processor, 0, FilterType::bell, 1000.0f, 0.0f);
        makeDynamic (engine.processor, 0, -30.0f, -24.0f);
        setPlain (engine.processor, bandParamId (0, "place"), (float) c.place);

        settle (engine, c.amplitude, c.numChannels);
        EXPECT_NEAR (engine.published (0), c.expectedDb, 0.02f);
    }
}

TEST (BlockProcessing, EachSubBlockIsShapedByItsOwnLevel)
{
    // Silence, then a loud tone from the second sub-block on: the block ends fully cut.
    Engine engine;
    useBand (engine.processor, 0, FilterType::bell, 1000.0f, 0.0f);
    makeDynamic (engine.processor, 0, -6.0f, -60.0f);

    auto buffer = Tones().next (32);
    for (int ch = 0; ch < 2; ++ch)
        buffer.clear (ch, 0, 16);
    engine.process (buffer);
    EXPECT_EQ (engine.published (0), -6.0f);
}

TEST (BlockProcessing, DetectorHearsTheBandInputNotItsOutput)
{
    // Band 1 boosts by 12 dB what band 2 listens to; band 2's own cut must not feed back.
    Engine engine;
    useBand (engine.processor, 0, FilterType::bell, 1000.0f, 12.0f);
    useBand (engine.processor, 1, FilterType::bell, 1000.0f, 0.0f);
    makeDynamic (engine.processor, 1, -30.0f, -40.0f);

    settle (engine, { 0.1f, 0.1f });
    // Band 1 hears -20 + 12 = -8 dB, which is 32 dB above its -40 dB threshold, so -0.75 × 32 =
    // -24 dB. A feedback of its own cut would lower that level and give a smaller gain.
    EXPECT_NEAR (engine.published (1), -0.75f * (decibels (0.1f) + 12.0f + 40.0f), 0.05f);
}

TEST (BlockProcessing, BandsWithoutDynamicsReleaseTheirGainByAFactorPerSubBlock)
{
    struct Case
    {
        const char* name;
        void (*makeStatic) (WellenbildmeisterProcessor&);
        // True when the band stays a bell, so its decaying gain still has an audible effect on the
        // 0 dB bell.
        bool gainStillShapesTheBell;
    };
    const Case cases[] {
        { "range +0.005 dB", [] (WellenbildmeisterProcessor& p) { setRaw (p, bandParamId (0, "range"), 0.005f); }, true },
        { "range -0.005 dB", [] (WellenbildmeisterProcessor& p) { setRaw (p, bandParamId (0, "range"), -0.005f); }, true },
        { "range 0", [] (WellenbildmeisterProcessor& p) { setPlain (p, bandParamId (0, "range"), 0.0f); }, true },
        { "type Low Cut", [] (WellenbildmeisterProcessor& p) { setPlain (p, bandParamId (0, "type"), (float) FilterType::lowCut); }, false },
        { "type Notch", [] (WellenbildmeisterProcessor& p) { setPlain (p, bandParamId (0, "type"), (float) FilterType::notch); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine engine;
        useBand (engine.processor, 0, FilterType::bell, 1000.0f, 0.0f);
        makeDynamic (engine.processor, 0, -6.0f, -40.0f);
        Tones tones;
        tones.frequency = { 1000.0, 1000.0 };
        // Both channels' tones lie far above the -40 dB threshold, so the gain settles exactly at
        // the range of -6.
        settle (engine, tones.amplitude);
        ASSERT_EQ (engine.published (0), -6.0f);

        c.makeStatic (engine.processor);
        auto expected = -6.0f;
        for (int subBlock = 1; subBlock <= 3; ++subBlock)
        {
            auto buffer = tones.next (16);
            const auto input = buffer;
            engine.process (buffer);
            // Each 16-sample sub-block multiplies the published gain by 0.7: -6 becomes -4.2, then
            // -2.94, then -2.058.
            expected *= 0.7f;
            EXPECT_NEAR (engine.published (0), expected, 1e-5f) << "after sub-block " << subBlock;

            // A 0 dB bell passes its input unchanged unless the decaying gain is still added.
            if (c.gainStillShapesTheBell && subBlock == 1)
            {
                // During the first sub-block the bell still cuts by several dB, so its RMS must
                // fall below 0.8 of the input.
                EXPECT_LT (buffer.getRMSLevel (0, 0, 16), 0.8f * input.getRMSLevel (0, 0, 16));
            }
        }
    }
}

TEST (BlockProcessing, LowCutNeverHasDynamicGain)
{
    for (const auto range : { -30.0f, 6.0f, 30.0f })
    {
        SCOPED_TRACE ("range " + std::to_string (range));
        Engine engine;
        useBand (engine.processor, 0, FilterType::lowCut, 100.0f);
        // The threshold is far below the tone level and the ranges take both signs, so any dynamic
        // gain would appear if a low cut could have one.
        makeDynamic (engine.processor, 0, range, -80.0f);
        Tones tones;
        for (int block = 0; block < 20; ++block)
        {
            auto buffer = tones.next (256);
            engine.process (buffer);
            // Checked after every block, so even a single nonzero block fails.
            ASSERT_EQ (engine.published (0), 0.0f) << "block " << block;
        }
    }
}

TEST (BlockProcessing, AnalyserModeRoutesQueues)
{
    struct Case
    {
        const char* name;
        int numChannels;
        AnalyserMode mode;
        bool pre, post;
    };
    const Case cases[] { { "Aus", 2, AnalyserMode::off, false, false },
                         { "Pre", 2, AnalyserMode::pre, true, false },
                         { "Post", 2, AnalyserMode::post, false, true },
                         { "Beide", 2, AnalyserMode::both, true, true },
                         { "Beide on a mono buffer", 1, AnalyserMode::both, true, true } };
    constexpr int n = 300;
    // Outside the noise range of ±0.8, so any sample written into an unfed history would show.
    constexpr float sentinel = 7.0f;

    // The expected analyser content: the average of the first two channels, or the single channel
    // of a mono buffer.
    const auto mix = [] (const juce::AudioBuffer<float>& buffer) {
        std::vector<float> mono ((size_t) buffer.getNumSamples());
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            mono[(size_t) i] = buffer.getNumChannels() > 1 ? (buffer.getSample (0, i) + buffer.getSample (1, i)) * 0.5f
                                                           : buffer.getSample (0, i);
        return mono;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine engine (c.numChannels);
        setPlain (engine.processor, "analyzer", (float) c.mode);
        setPlain (engine.processor, "output", -6.0f);
        useBand (engine.processor, 0, FilterType::bell, 1000.0f, 6.0f);
        // Preparing after the parameters are set follows the order used where the output gain must
        // already sit at its target.
        engine.prepare();

        const auto input = makeNoise (c.numChannels, n, 3);
        auto output = input;
        engine.process (output);

        struct Queue
        {
            AnalyserFifo& fifo;
            bool fed;
            std::vector<float> expected;
        };
        const Queue queues[] { { engine.processor.preAnalyserFifo, c.pre, mix (input) },
                               { engine.processor.postAnalyserFifo, c.post, mix (output) } };
        for (const auto& queue : queues)
        {
            SCOPED_TRACE (&queue == &queues[0] ? "pre queue" : "post queue");
            // One value per sample frame, so exactly n are ready when the queue is fed and none
            // when it is not.
            EXPECT_EQ (queue.fifo.fifo.getNumReady(), queue.fed ? n : 0);
            std::vector<float> history ((size_t) n, sentinel);
            pullAnalyserSamples (queue.fifo, history);
            EXPECT_EQ (history, queue.fed ? queue.expected : std::vector<float> ((size_t) n, sentinel));
        }
    }
}

TEST (BlockProcessing, PostQueueCarriesTheOutputGain)
{
    Engine engine;
    setPlain (engine.processor, "output", -12.0f);
    // Preparing after setting the output level makes the gain start at its target, as the exact
    // per-sample check below needs.
    engine.prepare();
    const auto gain = juce::Decibels::decibelsToGain (getPlain (engine.processor, "output"));

    auto buffer = makeNoise (2, 200, 11);
    engine.process (buffer);

    std::vector<float> pre (200), post (200);
    pullAnalyserSamples (engine.processor.preAnalyserFifo, pre);
    pullAnalyserSamples (engine.processor.postAnalyserFifo, post);
    for (size_t i = 0; i < pre.size(); ++i)
        ASSERT_NEAR (post[i], pre[i] * gain, 1e-6f) << "sample " << i;
}

TEST (BlockProcessing, OutputGainRampsLinearlyOverTwentyMilliseconds)
{
    struct Case
    {
        double rate;
        int rampLength;
    };
    // 20 ms at each rate: 0.02 × 48000 = 960, 0.02 × 44100 = 882 and 0.02 × 96000 = 1920 samples.
    const Case cases[] { { 48000.0, 960 }, { 44100.0, 882 }, { 96000.0, 1920 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("at " + std::to_string (c.rate) + " Hz");
        // Prepared before the output level is set, so the gain must ramp from unity.
        Engine engine (2, c.rate);
        setPlain (engine.processor, "output", 6.0f);
        const auto target = juce::Decibels::decibelsToGain (getPlain (engine.processor, "output"));

        std::vector<float> gains;
        while ((int) gains.size() < c.rampLength + 100)
        {
            // A buffer of ones makes each output sample equal the gain that was applied to it.
            juce::AudioBuffer<float> ones (2, maximumBlockSize);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, maximumBlockSize);
            engine.process (ones);
            for (int i = 0; i < maximumBlockSize; ++i)
            {
                ASSERT_EQ (ones.getSample (0, i), ones.getSample (1, i));
                gains.push_back (ones.getSample (0, i));
            }
        }

        // For +6 dB at 48 kHz the target is about 1.995, so each step is about 0.995 / 960,
        // roughly 0.001.
        const auto step = (target - 1.0f) / (float) c.rampLength;
        // The first sample already carries one step, so the ramp advances before a value is used.
        EXPECT_NEAR (gains[0], 1.0f + step, 1e-6f);
        for (int i = 1; i < c.rampLength - 1; ++i)
            ASSERT_NEAR (gains[(size_t) i] - gains[(size_t) i - 1], step, 1e-5f) << "sample " << i;
        // The second-to-last ramp sample must still be one step short, so the target is reached
        // exactly at index rampLength - 1 and not earlier.
        EXPECT_NEAR (target - gains[(size_t) c.rampLength - 2], step, 1e-4f) << "not there one sample early";
        for (auto i = (size_t) c.rampLength - 1; i < gains.size(); ++i)
            ASSERT_EQ (gains[i], target) << "sample " << i;
    }
}

TEST (BlockProcessing, OutputPeakDecaysPerBlockWhateverItsLength)
{
    Engine engine;
    setPlain (engine.processor, "output", -6.0f);
    // Preparing after setting the level means the peak below is taken at the full -6 dB gain,
    // without any ramp.
    engine.prepare();
    const auto gain = juce::Decibels::decibelsToGain (getPlain (engine.processor, "output"));

    juce::AudioBuffer<float> impulse (2, 100);
    impulse.clear();
    impulse.setSample (1, 37, -0.8f);
    engine.process (impulse);
    // The peak is the absolute value, so the negative impulse on channel 1 counts as 0.8 times the
    // gain.
    EXPECT_EQ (engine.processor.outputPeak.load(), 0.8f * gain) << "the peak is taken after the output gain";

    auto expected = 0.8f * gain;
    // Lengths from 1 to 512 all decay by the same factor, so the decay is applied per block and
    // not per sample.
    for (const auto length : { 1, 512, 37, 16 })
    {
        juce::AudioBuffer<float> silence (2, length);
        silence.clear();
        engine.process (silence);
        // Decays by 0.9 per silent block, so after the four blocks the peak is 0.8 × gain × 0.9⁴.
        expected *= 0.9f;
        EXPECT_FLOAT_EQ (engine.processor.outputPeak.load(), expected) << "after a silent block of " << length;
    }
}

// The output gain and the published peak against a sample-by-sample model: the gain ramp ends
// inside a block, blocks are odd sizes, and NaN samples sit in every part of a block.
TEST (BlockProcessing, OutputGainAndPeakFollowTheSmootherSampleBySample)
{
    struct Block
    {
        int length;
        int loudestAt; // where the block's loudest sample is; -1: the last sample
    };
    // -6 dB ramps over 960 samples: it ends 343 samples into the third block.
    const Block blocks[] { { 100, 50 }, { 517, -1 }, { 401, 200 }, { 401, 350 }, { 37, -1 }, { 8, 0 }, { 1, 0 }, { 512, -1 } };

    for (const auto numChannels : { 1, 2 })
    {
        SCOPED_TRACE (std::to_string (numChannels) + " channel(s)");
        Engine engine (numChannels);
        setPlain (engine.processor, "output", -6.0f);

        // The model of the processor's output gain: a linear ramp of 20 ms from unity, because
        // this engine was prepared before the level changed.
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
        gain.reset (sampleRate, 0.02);
        gain.setCurrentAndTargetValue (1.0f);
        const auto target = juce::Decibels::decibelsToGain (getPlain (engine.processor, "output"));
        float published = 0.0f;
        juce::int64 seed = 40;

        for (const auto& block : blocks)
        {
            SCOPED_TRACE ("block of " + std::to_string (block.length));
            auto buffer = makeNoise (numChannels, block.length, ++seed);
            for (int i = 0; i < block.length; i += 13)
                buffer.setSample (numChannels - 1, i, std::numeric_limits<float>::quiet_NaN());
            const auto loudestAt = block.loudestAt < 0 ? block.length - 1 : block.loudestAt;
            // -0.95 lies outside the noise range, so the block's peak sits at a known place and
            // its size is known.
            buffer.setSample (0, loudestAt, -0.95f);

            auto expected = buffer;
            // Setting the same target again leaves a running juce::SmoothedValue ramp where it is,
            // so the model keeps one continuous ramp across blocks.
            gain.setTargetValue (target);
            float blockPeak = 0.0f;
            for (int i = 0; i < block.length; ++i)
            {
                const auto g = gain.getNextValue();
                for (int ch = 0; ch < numChannels; ++ch)
                {
                    expected.setSample (ch, i, expected.getSample (ch, i) * g);
                    // std::max keeps its first argument when a NaN comes second, so NaN samples
                    // never become the model's peak.
                    blockPeak = std::max (blockPeak, std::abs (expected.getSample (ch, i)));
                }
            }
            // A new block's peak replaces the stored one only when it is larger than the stored
            // peak decayed by 0.9.
            published = std::max (0.9f * published, blockPeak);

            engine.process (buffer);
            for (int ch = 0; ch < numChannels; ++ch)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * (size_t) block.length), 0)
                    << "channel " << ch;
            EXPECT_EQ (engine.processor.outputPeak.load(), published);
        }
        EXPECT_FALSE (gain.isSmoothing()) << "the blocks reach past the ramp";
    }
}

TEST (BlockProcessing, EmptyBlocksChangeNothing)
{
    Engine engine;
    useBand (engine.processor, 0, FilterType::bell, 1000.0f, 0.0f);
    makeDynamic (engine.processor, 0, -6.0f, -40.0f);
    // Builds a state in which every later check has something to lose: a nonzero peak, filled
    // queues and a -6 dB dynamic gain.
    settle (engine, { 0.5f, 0.5f });

    const auto peak = engine.processor.outputPeak.load();
    const auto preReady = engine.processor.preAnalyserFifo.fifo.getNumReady();
    const auto postReady = engine.processor.postAnalyserFifo.fifo.getNumReady();
    ASSERT_GT (peak, 0.0f);
    ASSERT_GT (preReady, 0);
    ASSERT_EQ (engine.published (0), -6.0f);

    struct Case
    {
        const char* name;
        int numChannels, numSamples;
    };
    const Case cases[] { { "0 samples", 2, 0 }, { "0 channels", 0, 64 }, { "4 channels, 0 samples", 4, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> empty (c.numChannels, c.numSamples);
        engine.process (empty);
        // An empty block does not count as a block: the peak does not decay, the queues get
        // nothing, and the published gain stays put.
        EXPECT_EQ (engine.processor.outputPeak.load(), peak);
        EXPECT_EQ (engine.processor.preAnalyserFifo.fifo.getNumReady(), preReady);
        EXPECT_EQ (engine.processor.postAnalyserFifo.fifo.getNumReady(), postReady);
        EXPECT_EQ (engine.published (0), -6.0f);
    }
}

TEST (BlockProcessing, ClearsChannelsBeyondTheInputs)
{
    struct Case
    {
        const char* name;
        int layoutChannels, bufferChannels;
    };
    const Case cases[] { { "stereo layout, 4 channels", 2, 4 },
                         { "mono layout, 2 channels", 1, 2 },
                         { "mono layout, 3 channels", 1, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine engine (c.layoutChannels);
        // No band is in use, so the channels inside the layout pass through unchanged and only the
        // extra channels reveal the clearing.
        const auto input = makeNoise (c.bufferChannels, 100, 5);
        auto buffer = input;
        engine.process (buffer);

        for (int ch = 0; ch < c.bufferChannels; ++ch)
        {
            const auto* samples = buffer.getReadPointer (ch);
            if (ch < c.layoutChannels)
                EXPECT_TRUE (std::equal (samples, samples + 100, input.getReadPointer (ch))) << "channel " << ch;
            else
                EXPECT_TRUE (std::all_of (samples, samples + 100, [] (float s) { return s == 0.0f; })) << "channel " << ch;
        }
    }
}
