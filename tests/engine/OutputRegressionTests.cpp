/*
 * Runs a fixed script of parameter changes and block sizes through the processor with seeded
 * noise, and folds every output sample, each band's published dynamic gain and the output peak
 * into one 64-bit checksum, compared with a recorded value for each channel count and sample rate.
 * runSession sets up all bands, prepares the processor, then plays ten steps six times, feeding
 * Checksum in a fixed order, so a change to any bit or to the order of anything produced changes
 * the result.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// The processing is fixed down to the last bit: any rework for speed must leave every
// output sample, published dynamic gain and peak exactly as they were. These tests run a
// scripted session through the processor and compare a checksum of everything it produced.

namespace
{
using namespace testing_helpers;

// Hashes the bit pattern of each float rather than its value, so even 0.0 against -0.0 or a change
// in the last bit alters the sum. Each of the four bytes, low byte first, is xored into value,
// which is then multiplied by a fixed constant modulo 2^64.
struct Checksum
{
    std::uint64_t value = 1469598103934665603ull;

    void add (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        for (int i = 0; i < 4; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

// One step of the script: change runs on the processor first, then one block of blockSize samples
// is processed.
struct Step
{
    int blockSize;
    std::function<void (WellenbildmeisterProcessor&)> change;
};

std::uint64_t runSession (int numChannels, double sampleRate)
{
    WellenbildmeisterProcessor processor;
    if (numChannels == 1)
        useMonoLayout (processor);

    // Every type, slope and placement, half of the bells and shelves dynamic.
    const FilterType types[] = { FilterType::bell, FilterType::lowShelf, FilterType::highShelf, FilterType::lowCut,
                                 FilterType::highCut, FilterType::notch, FilterType::bandPass, FilterType::bell };
    for (int b = 0; b < numBands; ++b)
    {
        // Gains cycle through -3, +1 and +5 dB by b % 3, and Q rises by 0.4 per band from 0.5, so
        // band 8 runs at Q 3.3.
        useBand (processor, b, types[b], defaultBandFrequencies[(size_t) b], (float) (b % 3) * 4.0f - 3.0f, 0.5f + 0.4f * (float) b);
        setPlain (processor, bandParamId (b, "slope"), (float) ((b * 2) % numSlopes));
        setPlain (processor, bandParamId (b, "place"), (float) (b % numPlaces));
        // Even bands get -9 dB of dynamic range and odd bands +6 dB, all under a -30 dB threshold,
        // with attack and release growing band by band.
        setPlain (processor, bandParamId (b, "range"), b % 2 == 0 ? -9.0f : 6.0f);
        setPlain (processor, bandParamId (b, "thresh"), -30.0f);
        setPlain (processor, bandParamId (b, "attack"), 1.0f + (float) b);
        setPlain (processor, bandParamId (b, "release"), 20.0f + 30.0f * (float) b);
    }

    processor.prepareToPlay (sampleRate, 512);

    // Block sizes from 1 to 1024 sample, between blocks, switching bands off and on, unusing one,
    // and changing type, Q, placement, slope, frequency, gain and output level.
    const std::vector<Step> steps {
        { 512, [] (auto&) {} },
        { 40, [] (auto& p) { setPlain (p, bandParamId (2, "on"), 0.0f); } },
        { 1, [] (auto& p) { setPlain (p, "output", -6.0f); } },
        { 17, [] (auto& p) { setPlain (p, bandParamId (0, "freq"), 3000.0f); } },
        { 300, [] (auto& p) { setPlain (p, bandParamId (3, "place"), 4.0f); } },
        { 512, [] (auto& p) { setPlain (p, bandParamId (2, "on"), 1.0f); setPlain (p, bandParamId (5, "used"), 0.0f); } },
        { 64, [] (auto& p) { setPlain (p, bandParamId (7, "type"), 1.0f); setPlain (p, bandParamId (1, "q"), 12.0f); } },
        { 1024, [] (auto& p) { setPlain (p, bandParamId (4, "slope"), 5.0f); setPlain (p, bandParamId (6, "gain"), 12.0f); } },
        { 333, [] (auto& p) { setPlain (p, "output", 3.0f); setPlain (p, bandParamId (0, "range"), 0.005f); } },
        { 512, [] (auto& p) { setPlain (p, bandParamId (7, "place"), 3.0f); setPlain (p, bandParamId (3, "type"), 0.0f); } },
    };

    // The fixed seed makes the noise the same on every run, which the recorded checksums depend
    // on.
    std::mt19937 random (7);
    std::normal_distribution<float> noise (0.0f, 0.25f);
    Checksum checksum;

    // Six rounds of the ten steps give sixty blocks per session.
    for (int round = 0; round < 6; ++round)
    {
        for (const auto& step : steps)
        {
            step.change (processor);
            juce::AudioBuffer<float> buffer (numChannels, step.blockSize);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < step.blockSize; ++i)
                    buffer.setSample (ch, i, noise (random) + 0.3f * (float) std::sin (0.05 * (i + ch)));

            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < step.blockSize; ++i)
                {
                    EXPECT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                    checksum.add (buffer.getSample (ch, i));
                }

            // The published gains and the peak are folded in after every block, so metering must
            // stay exact as well as the audio.
            for (const auto& gain : processor.bandDynamicGainDb)
                checksum.add (gain.load());
            checksum.add (processor.outputPeak.load());
        }
    }

    return checksum.value;
}
} // namespace

TEST (OutputRegression, ScriptedSessionsProduceTheRecordedOutput)
{
    struct Case
    {
        const char* name;
        int numChannels;
        double sampleRate;
        std::uint64_t expected;
    };

    // Recorded checksums: any change in the processing, the input or the script gives a different
    // value for all three sessions, and a new value is needed whenever the output is meant to
    // change.
    const Case cases[] {
        { "stereo 48 kHz", 2, 48000.0, 18057791975179686098ull },
        { "mono 44.1 kHz", 1, 44100.0, 10953616348708943523ull },
        { "stereo 96 kHz", 2, 96000.0, 6643057887492232601ull },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (runSession (c.numChannels, c.sampleRate), c.expected);
    }
}
