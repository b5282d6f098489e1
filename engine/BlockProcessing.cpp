#include "WellenbildmeisterProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int subBlockSize = 16;
constexpr float smoothingFactor = 0.3f;
constexpr float crossFadeStep = 0.25f;
constexpr float dynamicsThresholdDb = 0.01f;
constexpr double detectorLowestFrequency = 10.0;
constexpr double detectorHighestFrequencyRatio = 0.49;
constexpr double detectorMinimumQ = 0.1;
constexpr double detectorMaximumQ = 40.0;
constexpr double shelfDetectorDamping = 1.41421356;
constexpr float attackFloorMs = 0.1f;
constexpr float releaseFloorMs = 1.0f;
constexpr double envelopeFloor = 1e-7;
constexpr float gainComputerSlope = 0.75f;
constexpr double outputGainRampSeconds = 0.02;
constexpr float peakDecay = 0.9f;
constexpr double pi = 3.141592653589793;

bool hasGain (int type) noexcept
{
    return type == (int) FilterType::bell || type == (int) FilterType::lowShelf || type == (int) FilterType::highShelf;
}

float smoothLogarithmic (float current, float target) noexcept
{
    return std::exp (std::log (current) + smoothingFactor * (std::log (target) - std::log (current)));
}

// The side-chain filter: band-pass around a bell, low-pass under a low shelf, high-pass
// over a high shelf.
SvfStage makeDetectorStage (const BandSnapshot& p, double sampleRate) noexcept
{
    const auto fd = std::clamp ((double) p.freq, detectorLowestFrequency, detectorHighestFrequencyRatio * sampleRate);
    const auto g = std::tan (pi * fd / sampleRate);
    const auto k = p.type == (int) FilterType::bell ? 1.0 / std::clamp ((double) p.q, detectorMinimumQ, detectorMaximumQ)
                                                    : shelfDetectorDamping;
    SvfStage stage;
    stage.g = g;
    stage.k = k;

    if (p.type == (int) FilterType::bell)
    {
        stage.m0 = 0.0;
        stage.m1 = k;
        stage.m2 = 0.0;
    }
    else if (p.type == (int) FilterType::lowShelf)
    {
        stage.m0 = 0.0;
        stage.m1 = 0.0;
        stage.m2 = 1.0;
    }
    else
    {
        stage.m0 = 1.0;
        stage.m1 = -k;
        stage.m2 = -1.0;
    }

    stage.a1 = 1.0 / (1.0 + g * (g + k));
    stage.a2 = g * stage.a1;
    stage.a3 = g * stage.a2;
    return stage;
}

double timeCoefficient (float milliseconds, double sampleRate) noexcept
{
    return std::exp (-1.0 / ((double) milliseconds * 0.001 * sampleRate));
}

// Runs the detector over one sub-block of the band's input and returns the level in dB.
float detectLevelDb (BandState& band, const BandSnapshot& p, float* const* channels, int numChannels,
                     int start, int length) noexcept
{
    const auto stage = makeDetectorStage (p, band.sampleRate);
    const auto attack = timeCoefficient (std::max (p.attack, attackFloorMs), band.sampleRate);
    const auto release = timeCoefficient (std::max (p.release, releaseFloorMs), band.sampleRate);

    const auto* left = channels[0] + start;
    const auto* right = (numChannels > 1 ? channels[1] : channels[0]) + start;
    auto& first = band.detectorState[0];
    auto& second = band.detectorState[1];
    auto envelope = band.envelope;

    const auto follow = [&envelope, attack, release] (double y)
    {
        envelope = y + (envelope - y) * (y > envelope ? attack : release);
    };

    switch (p.place)
    {
        case (int) BandPlace::stereo:
            if (numChannels > 1)
            {
                for (int i = 0; i < length; ++i)
                {
                    const auto yL = std::abs (processSvfStage (first, stage, (double) left[i]));
                    const auto yR = std::abs (processSvfStage (second, stage, (double) right[i]));
                    follow (std::max (yL, yR));
                }
                break;
            }
            [[fallthrough]];
        case (int) BandPlace::left:
            for (int i = 0; i < length; ++i)
                follow (std::abs (processSvfStage (first, stage, (double) left[i])));
            break;
        case (int) BandPlace::right:
            for (int i = 0; i < length; ++i)
                follow (std::abs (processSvfStage (first, stage, (double) right[i])));
            break;
        case (int) BandPlace::mid:
            for (int i = 0; i < length; ++i)
                follow (std::abs (processSvfStage (first, stage, (double) ((left[i] + right[i]) * 0.5f))));
            break;
        case (int) BandPlace::side:
        default:
            for (int i = 0; i < length; ++i)
                follow (std::abs (processSvfStage (first, stage, (double) ((left[i] - right[i]) * 0.5f))));
            break;
    }

    band.envelope = envelope;
    return (float) (20.0 * std::log10 (std::max (envelope, envelopeFloor)));
}

// Filters the placed channels of one sub-block and blends the result in with weights
// that move from oldMix to newMix, reaching newMix on the last sample.
void filterSubBlock (BandState& band, const FilterCascade& cascade, int place, float* const* channels,
                     int numChannels, int start, int length, float oldMix, float newMix) noexcept
{
    auto* left = channels[0] + start;
    auto* right = numChannels > 1 ? channels[1] + start : nullptr;
    auto* slot0 = band.filterState[0].data();
    auto* slot1 = band.filterState[1].data();
    const auto step = newMix - oldMix;

    const auto weight = [oldMix, step, length] (int i) { return oldMix + (float) (i + 1) * step / (float) length; };

    const auto blend = [] (float* sample, double x, double y, float w) { *sample = (float) (x + (y - x) * (double) w); };

    if (right == nullptr)
    {
        // One channel: Stereo, Links and Mid filter it, Rechts and Side leave it alone.
        if (place == (int) BandPlace::right || place == (int) BandPlace::side)
            return;

        for (int i = 0; i < length; ++i)
        {
            const auto x = (double) left[i];
            blend (left + i, x, processCascade (cascade, slot0, x), weight (i));
        }
        return;
    }

    switch (place)
    {
        case (int) BandPlace::stereo:
            for (int i = 0; i < length; ++i)
            {
                const auto xL = (double) left[i];
                const auto xR = (double) right[i];
                const auto w = weight (i);
                blend (left + i, xL, processCascade (cascade, slot0, xL), w);
                blend (right + i, xR, processCascade (cascade, slot1, xR), w);
            }
            break;
        case (int) BandPlace::left:
            for (int i = 0; i < length; ++i)
            {
                const auto xL = (double) left[i];
                blend (left + i, xL, processCascade (cascade, slot0, xL), weight (i));
            }
            break;
        case (int) BandPlace::right:
            for (int i = 0; i < length; ++i)
            {
                const auto xR = (double) right[i];
                blend (right + i, xR, processCascade (cascade, slot1, xR), weight (i));
            }
            break;
        case (int) BandPlace::mid:
            for (int i = 0; i < length; ++i)
            {
                const auto xL = (double) left[i];
                const auto xR = (double) right[i];
                const auto side = (xL - xR) * 0.5;
                const auto mid = processCascade (cascade, slot0, (xL + xR) * 0.5);
                const auto w = weight (i);
                blend (left + i, xL, mid + side, w);
                blend (right + i, xR, mid - side, w);
            }
            break;
        case (int) BandPlace::side:
        default:
            for (int i = 0; i < length; ++i)
            {
                const auto xL = (double) left[i];
                const auto xR = (double) right[i];
                const auto mid = (xL + xR) * 0.5;
                const auto side = processCascade (cascade, slot0, (xL - xR) * 0.5);
                const auto w = weight (i);
                blend (left + i, xL, mid + side, w);
                blend (right + i, xR, mid - side, w);
            }
            break;
    }
}
} // namespace

float WellenbildmeisterProcessor::readOutputGain() const noexcept
{
    return juce::Decibels::decibelsToGain (outputParam->load (std::memory_order_relaxed));
}

void WellenbildmeisterProcessor::prepareToPlay (double sampleRate, int)
{
    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bands[(size_t) b];
        band.sampleRate = sampleRate;
        band.filterState = {};
        band.detectorState = {};
        band.envelope = 0.0;
        band.dynamicGainDb = 0.0f;
        band.initialised = false;
        band.target = getBandSnapshot (b);
    }

    outputGain.reset (sampleRate, outputGainRampSeconds);
    outputGain.setCurrentAndTargetValue (readOutputGain());
}

void WellenbildmeisterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto totalChannels = buffer.getNumChannels();
    const auto numChannels = std::min (totalChannels, 2);
    const auto numSamples = buffer.getNumSamples();

    for (auto ch = getTotalNumInputChannels(); ch < totalChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numChannels == 0 || numSamples == 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto mode = (int) analyzerParam->load (std::memory_order_relaxed);
    auto* right = numChannels > 1 ? channels[1] : nullptr;

    if (mode == (int) AnalyserMode::pre || mode == (int) AnalyserMode::both)
        pushToAnalyserFifo (preAnalyserFifo, channels[0], right, numSamples);

    for (int b = 0; b < numBands; ++b)
        processBand (bands[(size_t) b], b, channels, numChannels, numSamples);

    outputGain.setTargetValue (readOutputGain());
    float blockPeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = outputGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            channels[ch][i] *= gain;
            blockPeak = std::max (blockPeak, std::abs (channels[ch][i]));
        }
    }

    outputPeak.store (std::max (peakDecay * outputPeak.load (std::memory_order_relaxed), blockPeak), std::memory_order_relaxed);

    if (mode == (int) AnalyserMode::post || mode == (int) AnalyserMode::both)
        pushToAnalyserFifo (postAnalyserFifo, channels[0], right, numSamples);
}

void WellenbildmeisterProcessor::processBand (BandState& band, int bandIndex, float* const* channels,
                                              int numChannels, int numSamples) noexcept
{
    auto& t = band.target;
    auto& p = band.smoothed;
    t = getBandSnapshot (bandIndex);

    if (! band.initialised)
    {
        p = t;
        band.initialised = true;
    }

    if (! t.active && ! p.active)
    {
        band.filterState = {};
        band.detectorState = {};
        band.envelope = 0.0;
        band.dynamicGainDb = 0.0f;
    }
    else
    {
        for (int start = 0; start < numSamples; start += subBlockSize)
        {
            const auto length = std::min (subBlockSize, numSamples - start);

            p.freq = smoothLogarithmic (p.freq, t.freq);
            p.gain = p.gain + smoothingFactor * (t.gain - p.gain);
            p.q = smoothLogarithmic (p.q, t.q);
            p.type = t.type;
            p.slope = t.slope;
            p.range = t.range;
            p.thresh = t.thresh;
            p.attack = t.attack;
            p.release = t.release;

            if (p.place != t.place)
            {
                band.filterState = {};
                p.place = t.place;
            }

            if (hasGain (p.type) && std::abs (p.range) >= dynamicsThresholdDb)
            {
                const auto levelDb = detectLevelDb (band, p, channels, numChannels, start, length);
                const auto over = std::max (levelDb - p.thresh, 0.0f);
                const auto amount = std::min (gainComputerSlope * over, std::abs (p.range));
                band.dynamicGainDb = p.range < 0.0f ? -amount : amount;
            }
            else
            {
                band.dynamicGainDb = band.dynamicGainDb + smoothingFactor * (0.0f - band.dynamicGainDb);
            }

            const auto gainDb = hasGain (p.type) ? p.gain + band.dynamicGainDb : p.gain;
            const auto cascade = designBandFilter (p, gainDb, band.sampleRate);

            const auto oldMix = band.mix;
            const auto newMix = t.active ? std::min (oldMix + crossFadeStep, 1.0f) : std::max (oldMix - crossFadeStep, 0.0f);
            band.mix = newMix;

            if (newMix <= 0.0f && oldMix <= 0.0f)
            {
                p.active = false;
                continue;
            }

            p.active = true;
            filterSubBlock (band, cascade, p.place, channels, numChannels, start, length, oldMix, newMix);
        }
    }

    bandDynamicGainDb[(size_t) bandIndex].store (band.dynamicGainDb, std::memory_order_relaxed);
}
